import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Brisel

// The keyboard over a page and a sheet that covers it: while the sheet shows, Tab and Shift+Tab go
// round its controls only, focus that lands behind it comes back, the page's shortcuts keep still
// and a popup over the sheet keeps its own keys; of two sheets the one on top holds, and once the
// sheet goes the control that had the keyboard before has it again. The kit's buttons take Tab
// (not a click) and show a ring; the chat box hands Tab on.
Item {
    id: root
    width: 900
    height: 700

    property int pageShortcuts: 0
    property int windowCommands: 0
    // A command of the window's own (a menu shortcut): it keeps still while the keyboard is held.
    Shortcut {
        sequence: "Ctrl+J"
        enabled: !root.FocusFence.windowHeld
        onActivated: root.windowCommands++
    }

    Component {
        id: scene
        Item {
            id: page
            width: 900
            height: 700
            property alias shown: cover.visible
            property alias upper: upper.visible
            property alias first: first
            property alias second: second
            property alias inner: inner
            property alias hiding: hiding
            property alias last: last
            property alias popup: popup
            property alias popupButton: popupButton
            property alias dialog: dialog
            property alias dialogButton: dialogButton
            property alias menu: menu
            property alias top1: top1
            property alias coverScope: cover
            property alias upperScope: upper
            property alias chip: chip
            property int pressed: 0
            property int escaped: 0

            Row {
                PlainCardButton { id: first; objectName: "first"; text: "First"; onClicked: page.pressed++ }
                PlainCardButton { id: second; objectName: "second"; text: "Second"; onClicked: page.pressed++ }
                SelectChip { id: chip; objectName: "chip"; text: "25%"; onClicked: page.pressed++ }
            }
            Shortcut {
                sequence: "Ctrl+E"
                enabled: !FocusFence.covered
                onActivated: root.pageShortcuts++
            }
            FocusScope {
                id: cover
                objectName: "cover"
                anchors.fill: parent
                visible: false
                FocusFence.active: true
                Keys.onEscapePressed: page.escaped++
                Row {
                    y: 200
                    focus: true
                    PlainCardButton { id: inner; objectName: "inner"; text: "Inner" }
                    PlainCardButton { id: hiding; objectName: "hiding"; text: "Hiding"; onClicked: page.pressed++ }
                    PlainCardButton { id: last; objectName: "last"; text: "Last"; onClicked: popup.open() }
                }
                Popup {
                    id: popup
                    focus: true
                    modal: true
                    contentItem: PlainCardButton { id: popupButton; objectName: "popupButton"; text: "In the popup" }
                }
            }
            Popup {
                id: dialog
                focus: true
                modal: true
                contentItem: PlainCardButton { id: dialogButton; text: "In the dialog" }
            }
            Menu {
                id: menu
                MenuItem { text: "A command" }
            }
            FocusScope {
                id: upper
                anchors.fill: parent
                visible: false
                FocusFence.active: true
                PlainCardButton { id: top1; y: 400; objectName: "top1"; text: "Top" }
            }
        }
    }

    Component {
        id: composerScene
        Item {
            width: 700
            height: 400
            property alias composer: composer
            property alias after: after
            Composer { id: composer; width: 600; app: testApp; projectPicker: false }
            PlainCardButton { id: after; y: 300; text: "After" }
        }
    }

    TestCase {
        name: "Keyboard"
        when: windowShown

        function focusedName() {
            const item = root.Window.activeFocusItem
            return item ? item.objectName : ""
        }

        function test_tabGoesRoundTheSheetAndNeverBehindIt_data() {
            return [{ tag: "Tab", key: Qt.Key_Tab, modifiers: Qt.NoModifier, order: ["inner", "hiding", "last", "inner", "hiding", "last", "inner"] },
                    { tag: "Shift+Tab", key: Qt.Key_Backtab, modifiers: Qt.ShiftModifier, order: ["last", "hiding", "inner", "last", "hiding", "inner", "last"] }]
        }
        function test_tabGoesRoundTheSheetAndNeverBehindIt(data) {
            const page = createTemporaryObject(scene, root)
            page.first.forceActiveFocus(Qt.TabFocusReason)
            page.shown = true
            tryVerify(() => page.coverScope.activeFocus)
            const seen = []
            for (let i = 0; i < data.order.length; ++i) {
                keyClick(data.key, data.modifiers)
                seen.push(focusedName())
            }
            compare(seen, data.order)
            verify(page.inner.visualFocus || page.hiding.visualFocus || page.last.visualFocus)
        }

        function test_focusThatLandsBehindTheSheetComesBack() {
            const page = createTemporaryObject(scene, root)
            page.shown = true
            tryVerify(() => page.coverScope.activeFocus)
            // Something behind asks for the keyboard: by the next key it is the sheet's again.
            page.second.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            compare(page.pressed, 0)
            verify(!page.second.activeFocus)
            verify(page.coverScope.activeFocus)
            keyClick(Qt.Key_Escape)
            compare(page.escaped, 1)
        }

        function test_aControlThatHidesLeavesTheKeyboardInTheSheet() {
            const page = createTemporaryObject(scene, root)
            page.shown = true
            tryVerify(() => page.coverScope.activeFocus)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            verify(page.hiding.activeFocus)
            page.hiding.visible = false
            keyClick(Qt.Key_Space)
            compare(page.pressed, 0)
            keyClick(Qt.Key_Escape)
            compare(page.escaped, 1)
            // Tab goes on to a control of the sheet that shows.
            keyClick(Qt.Key_Tab)
            verify(page.inner.activeFocus || page.last.activeFocus)
            page.hiding.visible = true
        }

        function test_thePagesShortcutsKeepStillWhileTheSheetShows() {
            const page = createTemporaryObject(scene, root)
            root.pageShortcuts = 0
            keyClick(Qt.Key_E, Qt.ControlModifier)
            compare(root.pageShortcuts, 1)
            page.shown = true
            keyClick(Qt.Key_E, Qt.ControlModifier)
            compare(root.pageShortcuts, 1)
            page.shown = false
            keyClick(Qt.Key_E, Qt.ControlModifier)
            compare(root.pageShortcuts, 2)
        }

        // The window's own commands keep still under a sheet and a dialog that has the keyboard, not
        // under a menu (whose rows are those commands), and act again once they go.
        function test_theWindowsCommandsKeepStillWhileTheKeyboardIsHeld_data() {
            return [{ tag: "nothing open", open: (page) => {}, close: (page) => {}, held: false },
                    { tag: "a sheet", open: (page) => { page.shown = true }, close: (page) => { page.shown = false }, held: true },
                    { tag: "a dialog", open: (page) => { page.dialog.open(); page.dialogButton.forceActiveFocus() },
                      close: (page) => page.dialog.close(), held: true },
                    { tag: "a menu", open: (page) => page.menu.open(), close: (page) => page.menu.close(), held: false }]
        }
        function test_theWindowsCommandsKeepStillWhileTheKeyboardIsHeld(data) {
            const page = createTemporaryObject(scene, root)
            root.windowCommands = 0
            data.open(page)
            tryCompare(root.FocusFence, "windowHeld", data.held)
            if (data.tag !== "a menu") {
                keyClick(Qt.Key_J, Qt.ControlModifier)
                compare(root.windowCommands, data.held ? 0 : 1)
            }
            data.close(page)
            tryCompare(root.FocusFence, "windowHeld", false)
            page.first.forceActiveFocus()
            keyClick(Qt.Key_J, Qt.ControlModifier)
            compare(root.windowCommands, data.held || data.tag === "a menu" ? 1 : 2)
        }

        function test_aPopupOverTheSheetKeepsItsOwnKeys() {
            const page = createTemporaryObject(scene, root)
            page.shown = true
            tryVerify(() => page.coverScope.activeFocus)
            page.popup.open()
            tryVerify(() => page.popup.opened)
            page.popupButton.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            verify(page.popupButton.activeFocus)
            page.popup.close()
            tryVerify(() => !page.popup.visible)
        }

        function test_ofTwoSheetsTheOneOnTopHolds() {
            const page = createTemporaryObject(scene, root)
            page.shown = true
            page.upper = true
            tryVerify(() => page.upperScope.activeFocus)
            keyClick(Qt.Key_Tab)
            verify(page.top1.activeFocus)
            keyClick(Qt.Key_Tab)
            verify(page.top1.activeFocus)
            page.upper = false
            tryVerify(() => page.coverScope.activeFocus)
        }

        function test_theControlThatHadTheKeyboardHasItAgainOnceTheSheetGoes() {
            const page = createTemporaryObject(scene, root)
            page.second.forceActiveFocus(Qt.TabFocusReason)
            page.shown = true
            tryVerify(() => page.coverScope.activeFocus)
            page.shown = false
            tryVerify(() => page.second.activeFocus)
        }

        function test_theKitsButtonsTakeTabNotAClickAndShowARing() {
            const page = createTemporaryObject(scene, root)
            page.second.forceActiveFocus(Qt.TabFocusReason)
            mouseClick(page.chip)
            compare(page.pressed, 1)
            verify(page.second.activeFocus)
            const ring = findChild(page.chip, "focusRing")
            verify(!ring.visible)
            keyClick(Qt.Key_Tab)
            verify(page.chip.activeFocus)
            verify(ring.visible)
            keyClick(Qt.Key_Space)
            compare(page.pressed, 2)
        }

        function test_tabInTheChatBoxMovesOnInsteadOfTypingATab() {
            const scene = createTemporaryObject(composerScene, root)
            const field = findChild(scene.composer, "composerField")
            field.forceActiveFocus()
            keyClick(Qt.Key_H)
            keyClick(Qt.Key_I)
            keyClick(Qt.Key_Tab)
            verify(!field.activeFocus)
            compare(field.text, "hi")
            field.forceActiveFocus()
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            verify(!field.activeFocus)
            compare(field.text, "hi")
            field.text = ""
        }
    }
}
