import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import Brisel

// The file viewer over the Files page: the bar with a tab for every open file and the tools (zoom,
// open in the desktop's application, save a copy, Ask, close), a hairline, and the shown file: a
// PDF's pages, or the page of any other file at the viewer's zoom. The library holds the tabs; the
// viewer keeps only its zoom. Escape closes it.
Rectangle {
    id: viewer
    property AppRoot app: null
    readonly property alias viewerState: viewerState

    objectName: "fileViewer"
    color: Theme.bg

    FileViewerState {
        id: viewerState
        store: viewer.app ? viewer.app.library : null
    }

    Shortcut { sequence: "Ctrl+-"; enabled: viewer.visible && viewerState.zoomTools && !FocusFence.covered; onActivated: viewerState.zoomOut() }
    Shortcut { sequence: "Ctrl+0"; enabled: viewer.visible && viewerState.zoomTools && !FocusFence.covered; onActivated: viewerState.resetZoom() }
    Shortcut { sequence: "Ctrl+="; enabled: viewer.visible && viewerState.zoomTools && !FocusFence.covered; onActivated: viewerState.zoomIn() }
    Shortcut { sequence: "Ctrl+Y"; enabled: viewer.visible && !FocusFence.covered; onActivated: viewerState.preview() }
    Shortcut { sequence: "Escape"; enabled: viewer.visible && !FocusFence.covered; onActivated: viewer.closeAll() }

    function closeAll() { if (viewer.app) viewer.app.library.closeAll() }

    FileDialog {
        id: saver
        objectName: "savePicker"
        title: "Save a copy"
        fileMode: FileDialog.SaveFile
        currentFolder: Ui.homeFolder()
        onAccepted: viewerState.saveCopy(selectedFile)
    }
    function saveCopy() {
        if (!Ui.canChooseFiles()) {
            if (viewer.app) viewer.app.toasts.show("Files can’t be chosen on this computer: its file dialog is not installed.", "error")
            return
        }
        saver.selectedFile = Ui.homeFolder() + "/" + encodeURIComponent(viewerState.shownName)
        saver.open()
    }

    Item {
        id: bar
        objectName: "viewerBar"
        width: parent.width
        height: 48

        Flickable {
            id: strip
            objectName: "tabStrip"
            x: 0
            width: Math.max(0, tools.x - 6)
            height: parent.height
            contentWidth: tabs.width + 20
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: tabs
                objectName: "tabRow"
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Repeater {
                    id: tabRepeater
                    model: viewer.app ? viewer.app.library.openTabs : []
                    delegate: FileTab {
                        required property var modelData
                        name: modelData.name
                        symbol: modelData.symbol
                        active: modelData.id === viewerState.shownId
                        onSelect: viewer.app.library.active = modelData.id
                        onClose: viewer.app.library.closeId(modelData.id)
                    }
                }
            }
        }
        Row {
            id: tools
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            FileTool {
                objectName: "zoomOut"
                visible: viewerState.zoomTools
                symbol: "minus.magnifyingglass"
                label: "Zoom out"
                onClicked: viewerState.zoomOut()
            }
            PressStyle {
                id: resetZoom
                objectName: "resetZoom"
                visible: viewerState.zoomTools
                pressedScale: 1
                Accessible.name: "Reset zoom"
                onClicked: viewerState.resetZoom()
                contentItem: Item {
                    implicitWidth: 44
                    implicitHeight: 30
                    Text {
                        objectName: "zoomText"
                        anchors.centerIn: parent
                        text: viewerState.zoomText
                        font.pointSize: Theme.pt(12.5)
                        font.family: Theme.monoFamily
                        color: Theme.muted
                    }
                }
                Tip { visible: resetZoom.hovered; text: "Reset zoom" }
            }
            FileTool {
                objectName: "zoomIn"
                visible: viewerState.zoomTools
                symbol: "plus.magnifyingglass"
                label: "Zoom in"
                onClicked: viewerState.zoomIn()
            }
            FileTool {
                objectName: "quickLook"
                symbol: "eye"
                label: "Open in its app"
                onClicked: viewerState.preview()
            }
            FileTool {
                objectName: "share"
                visible: viewerState.hasFile
                symbol: "square.and.arrow.up"
                label: "Share or save a copy"
                onClicked: viewer.saveCopy()
            }
            PressStyle {
                id: ask
                objectName: "askButton"
                // Drawn disabled, but still hovered, so that its tooltip can say why.
                readonly property bool available: viewerState.canAsk
                opacity: available ? 1 : 0.45
                Accessible.name: "Ask"
                onClicked: if (available && viewer.app) viewer.app.library.askId(viewerState.shownId, viewer.app.model)
                contentItem: Item {
                    implicitWidth: askRow.implicitWidth + 20
                    implicitHeight: 30
                    Row {
                        id: askRow
                        anchors.centerIn: parent
                        spacing: 5
                        Icon { anchors.verticalCenter: parent.verticalCenter; name: "sparkles"; size: 13; color: Theme.accent }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Ask"
                            font.pointSize: Theme.pt(13)
                            font.weight: Font.Medium
                            color: Theme.accent
                        }
                    }
                }
                Tip { visible: ask.hovered; text: viewerState.askTip }
            }
            FileTool {
                objectName: "closeViewer"
                symbol: "xmark"
                label: "Close viewer"
                onClicked: viewer.closeAll()
            }
        }
    }
    Hairline { id: line; y: bar.height }

    // The shown file, faded in whenever another one comes to the front.
    Item {
        id: content
        objectName: "viewerContent"
        y: line.y + 1
        width: parent.width
        height: parent.height - y
        Loader {
            id: shown
            anchors.fill: parent
            active: viewerState.hasFile
            property string fileId: viewerState.shownId
            onFileIdChanged: if (active) { active = false; active = true; fade.restart() }
            sourceComponent: viewerState.isPdf ? pdfView : pageView
            NumberAnimation on opacity { id: fade; from: 0; to: 1; duration: Motion.duration(0.2); easing.type: Motion.easing(1.0); running: false }
        }
    }
    Component {
        id: pdfView
        FilePdfView { source: viewerState.copyUrl }
    }
    Component {
        id: pageView
        FilePageView {
            name: viewerState.shownName
            properties: viewerState.properties
            zoom: viewerState.zoom
            body: viewerState.body
            text: viewerState.text
            textLines: viewerState.textLines
            codeLines: viewerState.codeLines
            tableRows: viewerState.tableRows
            tableColumns: viewerState.tableColumns
            tableFooter: viewerState.tableFooter
            // Only ever the picture's own copy: never another kind's file, not even for a moment.
            imageSource: viewerState.body === "image" ? viewerState.copyUrl : ""
            onQuickLook: viewerState.preview()
        }
    }
}
