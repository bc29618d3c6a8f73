import QtQuick
import QtQuick.Layouts
import Brisel

// The any-chain stage's content: the request form (what the user sends, the payout for the wallet
// goal, about how much, where a refund goes, the note, the swap door, the error) while no address is
// on screen; then the one-time deposit address as QR code and text with Copy and Share, the memo to
// copy, the quote's lines and the swap's progress.
Column {
    id: view
    property AnyChainFundState any: null
    readonly property bool showing: any ? any.showing : false
    signal copy(string text, string toast)
    signal mail(string address)
    spacing: 14

    // The form.
    Row {
        objectName: "anyLoading"
        visible: !view.showing && view.any !== null && view.any.loading
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        Spinner { anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: "Loading what VESK Intents accepts"
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(13)
            color: Theme.muted
        }
    }
    Column {
        objectName: "anyForm"
        visible: !view.showing && view.any !== null && view.any.listed
        width: parent.width
        spacing: 14
        FormField {
            width: parent.width
            label: "You send"
            MenuField {
                objectName: "anySource"
                current: view.any && view.any.sourceIndex >= 0 ? view.any.sources[view.any.sourceIndex].title : (view.any ? view.any.source : "")
                currentLogo: view.any && view.any.sourceIndex >= 0 ? view.any.sources[view.any.sourceIndex].logo : ""
                options: view.any ? view.any.sources.map(s => s.title) : []
                onPicked: (index) => view.any.source = view.any.sources[index].id
            }
        }
        FormField {
            visible: view.any !== null && view.any.hasTargets
            width: parent.width
            label: "You get"
            MenuField {
                objectName: "anyTarget"
                current: view.any ? view.any.targets[view.any.target].title : ""
                currentLogo: view.any ? view.any.targets[view.any.target].logo : ""
                options: view.any ? view.any.targets.map(t => t.title) : []
                onPicked: (index) => view.any.target = index
            }
        }
        FormField {
            width: parent.width
            label: "About how much"
            trailing: view.any ? view.any.amountTrailing : ""
            AmountTextField {
                objectName: "anyAmount"
                text: view.any ? view.any.amount : ""
                onEdited: (text) => view.any.amount = text
            }
        }
        FormField {
            visible: view.any !== null && view.any.refundForm === "field"
            width: parent.width
            label: view.any ? view.any.refundLabel : ""
            Column {
                width: parent.width
                spacing: 6
                BoxedTextField {
                    objectName: "anyRefund"
                    width: parent.width
                    placeholder: "Refund address"
                    mono: true
                    text: view.any ? view.any.refund : ""
                    onTextChanged: if (view.any && view.any.refund !== text) view.any.refund = text
                }
                Text {
                    objectName: "anyRefundEcho"
                    visible: view.any !== null && view.any.refundEcho.length > 0
                    width: parent.width
                    text: view.any ? "Refunds go to " + view.any.refundEcho : ""
                    textFormat: Text.PlainText
                    font.family: Theme.monoFamily
                    font.pointSize: Theme.pt(12)
                    color: Theme.muted
                    wrapMode: Text.WrapAnywhere
                }
            }
        }
        DetailLines {
            objectName: "anyOwnRefund"
            visible: view.any !== null && view.any.refundForm === "own"
            width: parent.width
            lines: view.any ? [["Refunds go to", view.any.ownRefundLine]] : []
        }
        NoteBox {
            width: parent.width
            symbol: "info.circle"
            tint: Theme.muted
            text: view.any ? view.any.note : ""
        }
        RowLayout {
            objectName: "anySwapRow"
            visible: view.any !== null && view.any.offerSwap
            width: parent.width
            spacing: 10
            Text {
                Layout.fillWidth: true
                text: "Coins already in Brisel? Swap them instead, no deposit address needed."
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
                wrapMode: Text.Wrap
            }
            OutlineButton {
                objectName: "anyOpenSwap"
                Layout.leftMargin: 6
                text: "Open Swap"
                onClicked: view.any.openSwap()
            }
        }
    }
    Text {
        objectName: "anyError"
        visible: !view.showing && view.any !== null && view.any.error.length > 0
        width: parent.width
        text: view.any ? view.any.error : ""
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.red
        wrapMode: Text.Wrap
    }

    // The deposit address.
    Column {
        objectName: "anyAddress"
        visible: view.showing
        width: parent.width
        spacing: 12
        Rectangle {
            objectName: "anyCode"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 180 + 28
            height: 180 + 28
            radius: 18
            color: "white"
            border.width: 1
            border.color: Theme.border
            AddressQR { x: 14; y: 14; width: 180; height: 180; text: view.any ? view.any.depositAddress : ""; covered: true }
            Rectangle {
                anchors.centerIn: parent
                width: 40
                height: 40
                radius: 20
                color: "white"
                LogoMark { objectName: "anyCodeLogo"; anchors.centerIn: parent; name: view.any ? view.any.qrLogo : ""; size: 34 }
            }
        }
        Text {
            objectName: "anyAddressText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: view.any ? view.any.addressText : ""
            textFormat: Text.PlainText
            font.family: Theme.monoFamily
            font.pointSize: Theme.pt(14)
            color: Theme.text
            elide: Text.ElideNone
            Accessible.name: view.any ? view.any.depositAddress : ""
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            OutlineButton {
                objectName: "anyCopy"
                text: "Copy"
                symbol: "doc.on.doc"
                onClicked: {
                    view.copy(view.any.depositAddress, "Deposit address copied")
                    view.any.copied()
                }
            }
            OutlineButton {
                objectName: "anyShare"
                text: "Share"
                symbol: "square.and.arrow.up"
                onClicked: shareMenu.popup()
                PopupMenu {
                    id: shareMenu
                    objectName: "anyShareMenu"
                    PopupMenuItem {
                        text: "Copy address"
                        symbol: "doc.on.doc"
                        onTriggered: { view.copy(view.any.depositAddress, "Deposit address copied"); view.any.copied() }
                    }
                    PopupMenuItem { text: "Email the address"; symbol: "envelope"; onTriggered: view.mail(view.any.depositAddress) }
                }
            }
        }
        Item {
            objectName: "anyMemo"
            visible: view.any !== null && view.any.memo.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            width: memoRow.implicitWidth
            height: memoRow.implicitHeight + 8
            Row {
                id: memoRow
                anchors.centerIn: parent
                spacing: 6
                Icon { name: "exclamationmark.triangle.fill"; size: 13; color: Theme.amber; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: view.any ? "Memo required: " + view.any.memo : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Theme.amber
                }
            }
            ClickArea {
                objectName: "anyMemoButton"
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onActivated: view.copy(view.any.memo, "Memo copied")
            }
        }
    }
    DetailLines {
        objectName: "anyLines"
        visible: view.showing
        width: parent.width
        lines: view.any ? view.any.lines.map(l => [l.key, l.value]) : []
    }
    IntentsProgress {
        objectName: "anyProgress"
        visible: view.showing
        width: parent.width
        steps: view.any && view.any.progress.steps ? view.any.progress.steps : []
        note: view.any && view.any.progress.note ? view.any.progress.note : ({})
        onLinkOpened: (url) => Qt.openUrlExternally(url)
    }
}
