import QtQuick
import Brisel

// The conversation screen: the open chat's messages in a column that sits on the composer and grows
// upward, a crumb back to the chat's project above the first message, and the composer below.
// The column keeps to the newest text while it streams in, as long as the reader is at the end.
Item {
    id: chat
    // The app: its model holds the chat, its cloud status the proofs of cloud replies, the mode menu
    // and the cloud prompt.
    property AppRoot app: null
    property bool compact: false
    // The route it shows, and that route's title, as every page has them.
    readonly property string route: "home"
    readonly property string title: Ui.routeTitle("home")
    readonly property alias thread: threadModel
    readonly property alias list: list
    readonly property alias composer: composer

    ThreadModel { id: threadModel; app: chat.app ? chat.app.model : null; cloud: chat.app ? chat.app.cloud : null; newestFirst: true }

    ListView {
        id: list
        objectName: "thread"
        readonly property real side: chat.compact ? 16 : 28
        readonly property real columnWidth: Math.min(720, width - 2 * side)

        // Laid out from the bottom up, newest first: a short thread sits right above the composer,
        // and a reader at the end stays at the newest text while a reply streams in or a message
        // is added.
        verticalLayoutDirection: ListView.BottomToTop
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: composer.top
        anchors.bottomMargin: 4
        clip: true
        model: threadModel
        spacing: 22
        cacheBuffer: 600
        boundsBehavior: Flickable.StopAtBounds
        bottomMargin: 24
        topMargin: chat.compact ? 16 : 40

        // The top of a bottom-up list is its footer.
        footer: Item {
            width: list.width
            height: crumb.visible ? crumb.height + 22 : 0
            Item {
                id: crumb
                y: 0
                objectName: "projectCrumb"
                visible: !!threadModel.crumb.name
                x: (list.width - list.columnWidth) / 2
                width: Math.min(crumbRow.implicitWidth, list.columnWidth)
                height: crumbRow.implicitHeight
                HoverLift { radius: 8 }
                Row {
                    id: crumbRow
                    spacing: 6
                    Icon { name: "arrow.left"; size: 13; color: Theme.muted; anchors.verticalCenter: parent.verticalCenter }
                    Rectangle {
                        width: 6; height: 6; radius: 3
                        color: threadModel.crumb.color || "transparent"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        id: projectName
                        // A long project name leaves room for the chat's title beside it.
                        width: Math.min(implicitWidth, list.columnWidth * 0.45)
                        text: threadModel.crumb.name || ""
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(12.5)
                        color: Theme.muted
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Icon { name: "chevron.right"; size: 11; color: Theme.faint; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        objectName: "crumbTitle"
                        width: Math.min(implicitWidth, Math.max(0, list.columnWidth - x))
                        text: chat.app ? chat.app.model.currentTitle : ""
                        font.pointSize: Theme.pt(12.5)
                        color: Theme.text
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                ClickArea { anchors.fill: parent; cursorShape: Qt.ArrowCursor; onActivated: threadModel.openCrumb() }
            }
        }

        // A new message fades in and rises into place by itself, not through the list's insert
        // transition: that one animates the row's place, which the list changes as rows above
        // change height (a streaming reply), and leaves rows misplaced or half faded. Here only the
        // row's own opacity and a drawing offset move; the list lays it out at once.
        delegate: MessageView {
            id: row
            x: (list.width - width) / 2
            width: list.columnWidth
            app: chat.app
            onCardAsked: (prompt) => { if (chat.app) chat.app.model.sendText(prompt) }
            onMemoryAsked: if (chat.app) chat.app.model.openPage("settings", "memory")
            onCopied: if (chat.app) chat.app.model.toastText("Copied")
            onAction: (block, index) => threadModel.runAction(index_, block, index)
            readonly property int index_: index
            transform: Translate { id: rise; y: 0 }
            ListView.onAdd: if (list.arrived) arrival.restart()
            ParallelAnimation {
                id: arrival
                NumberAnimation { target: row; property: "opacity"; from: 0; to: 1; duration: Motion.duration(0.35); easing.type: Easing.OutCubic }
                NumberAnimation { target: rise; property: "y"; from: 8; to: 0; duration: Motion.duration(0.35); easing.type: Easing.OutCubic }
            }
        }
        // Rows made for a chat as it opens appear at once; only messages added later arrive.
        property bool arrived: false
        Connections {
            target: threadModel
            function onModelReset() { list.arrived = false; Qt.callLater(() => { list.arrived = true; list.positionViewAtBeginning() }) }
        }

        Component.onCompleted: { positionViewAtBeginning(); arrived = true }
    }

    Composer {
        id: composer
        objectName: "composer"
        app: chat.app
        compact: chat.compact
        anchors.bottom: parent.bottom
        anchors.bottomMargin: chat.compact ? 8 : 20
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(720, chat.width - 2 * (chat.compact ? 12 : 28))
    }
}
