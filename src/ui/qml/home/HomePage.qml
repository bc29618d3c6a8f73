import QtQuick
import Brisel

// The home route's page while the open thread is empty: the project back link (inside a known
// project), the logo, the greeting, the wallet's quick actions or the first-wallet invitation, the
// composer, the prompt chips, the cards (the balance or the project's money, or the markets, and
// today's tasks) and the projects. What it shows comes from its state;
// every tap opens a page, sends a message or turns a card off. The sections hang one below the
// other by anchors (each with its space above it), so they stand where they are drawn at once.
Item {
    id: home
    objectName: "homePage"
    property AppRoot app: null
    property bool compact: false
    readonly property HomeState state: app ? app.homePage(home) : null
    readonly property real side: compact ? 16 : 24
    readonly property alias composer: composer
    // The entrance: the logo grows from 94 % and fades in once the page is shown.
    property bool appeared: false
    Component.onCompleted: appeared = true

    Binding { target: home.state; property: "active"; value: home.visible; when: home.state !== null }
    Binding { target: home.state; property: "compact"; value: home.compact; when: home.state !== null }

    Flickable {
        id: scroller
        objectName: "homeScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Item {
            id: column
            x: home.side + Math.max(0, (scroller.width - 2 * home.side - width) / 2)
            width: Math.max(0, Math.min(640, scroller.width - 2 * home.side))
            height: end.y + end.height

            // 1. Back to the project the new chat is started in.
            PressStyle {
                id: back
                objectName: "projectBackLink"
                visible: !!(home.state && home.state.backProject.name)
                y: visible ? (home.compact ? 12 : 28) : 0
                height: visible ? implicitHeight : 0
                anchors.horizontalCenter: parent.horizontalCenter
                leftPadding: 12
                rightPadding: 12
                topPadding: 7
                bottomPadding: 7
                text: visible ? home.state.backProject.name : ""
                contentItem: Row {
                    spacing: 7
                    Icon { name: "arrow.left"; size: 12; font.weight: Font.Medium; color: Theme.muted; anchors.verticalCenter: parent.verticalCenter }
                    Rectangle {
                        width: 7; height: 7; radius: 3.5
                        color: back.visible ? home.state.backProject.color : "transparent"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: back.text
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(13)
                        color: Theme.muted
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                background: Rectangle { radius: height / 2; color: Theme.hover }
                onClicked: home.state.openProject(home.state.backProject.name)
            }

            // 2. The logo.
            Item {
                id: logo
                anchors.top: back.bottom
                anchors.topMargin: home.state && home.state.inProject ? 18 : (home.compact ? 28 : 64)
                anchors.horizontalCenter: parent.horizontalCenter
                width: hero.status === Image.Ready ? hero.width : fallback.width
                height: home.compact ? 120 : 150
                scale: home.appeared ? 1 : 0.94
                opacity: home.appeared ? 1 : 0
                Behavior on scale { NumberAnimation { duration: Motion.duration(0.6); easing.type: Motion.easing(0.75); easing.overshoot: Motion.overshoot(0.75) } }
                Behavior on opacity { NumberAnimation { duration: Motion.duration(0.6) } }
                Image {
                    id: hero
                    objectName: "homeHero"
                    anchors.centerIn: parent
                    height: parent.height
                    width: sourceSize.height > 0 ? parent.height * sourceSize.width / sourceSize.height : 0
                    source: Holo.picture("brisel-hero")
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    mipmap: true
                }
                Icon {
                    id: fallback
                    anchors.centerIn: parent
                    visible: hero.status !== Image.Ready
                    name: "questionmark.square.dashed"
                    size: parent.height * 0.6
                    color: Theme.faint
                }
            }

            // 3. The greeting.
            Text {
                id: greeting
                objectName: "homeGreeting"
                anchors.top: logo.bottom
                anchors.topMargin: 14
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: home.state ? home.state.greeting : ""
                textFormat: Text.PlainText
                font.family: Theme.serifRegular
                font.pointSize: Theme.pt(home.compact ? 32 : 40)
                color: Theme.text
            }

            // 4. The wallet's quick actions, or the invitation to a first wallet.
            Item {
                id: walletRow
                anchors.top: greeting.bottom
                anchors.topMargin: 22
                width: parent.width
                height: invite.visible ? invite.height : actions.height
                HoloPromptCard {
                    id: invite
                    objectName: "createWalletCard"
                    visible: !!(home.state && home.state.inviteWallet)
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(460, parent.width)
                    height: implicitHeight
                    image: "pebra-faceid"
                    title: "Create your wallet"
                    subtitle: "Keys made on this computer"
                    symbol: "plus"
                    onClicked: home.state.openWallets("create")
                }
                HomeWalletActions {
                    id: actions
                    objectName: "walletActions"
                    visible: !invite.visible
                    anchors.horizontalCenter: parent.horizontalCenter
                    compact: home.compact
                    actions: home.state ? home.state.walletActions : []
                    onOpen: (tab) => home.state.openWallets(tab)
                }
            }

            // 5. The composer.
            Composer {
                id: composer
                objectName: "composer"
                anchors.top: walletRow.bottom
                anchors.topMargin: 26
                width: parent.width
                app: home.app
                compact: home.compact
            }

            // 6. The prompt chips.
            HomeChips {
                id: chips
                objectName: "homeChips"
                anchors.top: composer.bottom
                anchors.topMargin: 14
                width: parent.width
                compact: home.compact
                margin: home.side
                chips: home.state ? home.state.chips : []
                onSend: (index) => home.state.sendChip(index)
            }

            // 7. The cards.
            HomeCards {
                id: cards
                anchors.top: chips.bottom
                anchors.topMargin: visible ? (home.compact ? 28 : 48) : 0
                visible: !!(home.state && home.state.showCards)
                height: visible ? implicitHeight : 0
                width: parent.width
                app: home.app
                state: home.state
            }

            // 8. The projects.
            HomeProjects {
                id: projects
                objectName: "homeProjects"
                anchors.top: cards.bottom
                anchors.topMargin: visible ? 32 : 0
                visible: !!(home.state && home.state.showProjects)
                height: visible ? implicitHeight : 0
                width: parent.width
                projects: home.state ? home.state.projects : null
                onOpen: (name) => home.state.openProject(name)
            }

            // 9. The end.
            Item {
                id: end
                anchors.top: projects.bottom
                width: parent.width
                height: home.compact ? 110 : 40
            }
        }
    }
}
