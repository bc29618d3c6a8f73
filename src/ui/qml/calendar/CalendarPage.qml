import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Brisel

// The Calendar page: the week in lanes, the month at a glance or the task board over the calendar
// store's items, with the mode switch and "New", the access banner, the project chips and the row
// that pages through time. Opening an item, or "New", shows the item sheet. Ctrl+Left, Ctrl+Right
// and Ctrl+T page while the row shows and no text field has the keyboard.
Item {
    id: page
    property AppRoot app: null
    readonly property alias pageState: pageState
    // The item the sheet shows (its values); none while no sheet is open.
    property var edit: null

    objectName: "calendarPage"
    readonly property string route: "calendar"
    readonly property string title: "Calendar"

    CalendarPageState {
        id: pageState
        store: page.app ? page.app.calendar : null
        model: page.app ? page.app.model : null
        width: page.width
    }
    Component.onCompleted: pageState.appear()

    function openItem(item) { page.edit = item }
    // The sheet closes once the click or key that closed it is handled, not from inside it.
    function closeSheet() { page.edit = null }
    readonly property bool typing: page.Window.activeFocusItem !== null && page.Window.activeFocusItem instanceof TextInput
    readonly property bool paging: pageState.mode !== "board" && page.edit === null && !page.typing

    Shortcut { sequence: "Ctrl+Left"; enabled: page.paging && page.visible && !FocusFence.covered; onActivated: pageState.previous() }
    Shortcut { sequence: "Ctrl+Right"; enabled: page.paging && page.visible && !FocusFence.covered; onActivated: pageState.next() }
    Shortcut { sequence: "Ctrl+T"; enabled: page.paging && page.visible && !FocusFence.covered; onActivated: pageState.today() }

    Component {
        id: controls
        Row {
            spacing: 8
            Segmented {
                id: modeSwitch
                objectName: "modeSwitch"
                options: pageState.modeOptions
                selection: pageState.mode
                onSelectionChanged: pageState.mode = selection
            }
            // In the compact row "New" keeps to the trailing edge.
            Item {
                visible: pageState.compact
                width: Math.max(0, parent.width - modeSwitch.width - newButton.width - 16)
                height: 1
            }
            BlackButton {
                id: newButton
                objectName: "newButton"
                text: "New"
                symbol: "plus"
                onClicked: page.openItem(pageState.newItem())
            }
        }
    }

    Page {
        id: scaffold
        anchors.fill: parent
        title: "Calendar"
        trailing: pageState.compact ? null : controls
        body: Component {
            Column {
                width: parent ? parent.width : 0
                spacing: 16
                Loader {
                    active: pageState.compact
                    visible: active
                    width: parent.width
                    sourceComponent: controls
                }
                CalAccessBanner {
                    objectName: "accessBanner"
                    width: parent.width
                    access: page.app ? page.app.calendar.access : 0
                    serviceMissing: page.app ? page.app.calendar.serviceMissing : false
                    onAllow: page.app.calendar.requestAccess()
                    onSettings: page.app.calendar.openAccessSettings()
                }
                PayFlow {
                    objectName: "projectChips"
                    visible: pageState.showChips
                    width: parent.width
                    spacing: 6
                    lineSpacing: 6
                    PayChip {
                        objectName: "allChip"
                        text: "All"
                        on: !pageState.filtered
                        onClicked: pageState.chip("")
                    }
                    Repeater {
                        model: pageState.chips
                        delegate: PayChip {
                            required property var modelData
                            objectName: "projectChip"
                            text: modelData.label
                            on: modelData.on
                            onClicked: pageState.chip(modelData.name)
                            Rectangle { width: 7; height: 7; radius: 3.5; color: modelData.color; anchors.verticalCenter: parent.verticalCenter }
                        }
                    }
                }
                CalNavRow {
                    objectName: "navRow"
                    visible: pageState.mode !== "board"
                    width: parent.width
                    title: pageState.title
                    onToday: pageState.today()
                    onPrevious: pageState.previous()
                    onNext: pageState.next()
                }
                CalHostedView {
                    width: parent.width
                    app: page.app
                    mode: pageState.mode
                    viewKey: pageState.viewKey
                    step: pageState.step
                    items: pageState.items
                    days: pageState.days
                    cursor: pageState.cursor
                    compact: pageState.compact
                    onPick: (date) => pageState.pick(date)
                    onMonthDay: (date) => pageState.pickMonthDay(date)
                    onOpen: (item) => page.openItem(item)
                }
            }
        }
    }

    Popup {
        id: sheet
        objectName: "calendarSheet"
        parent: T.Overlay.overlay
        x: Math.round((parent.width - width) / 2)
        y: Math.round((parent.height - height) / 2)
        modal: true
        focus: true
        padding: 0
        visible: page.edit !== null && page.Window.window !== null
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: page.edit = null
        T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.18) }
        background: Item {}
        contentItem: Loader {
            objectName: "sheetLoader"
            active: page.edit !== null
            focus: true
            sourceComponent: Component {
                CalItemSheet {
                    app: page.app
                    item: page.edit
                    onDismiss: Qt.callLater(page.closeSheet)
                }
            }
        }
    }
}
