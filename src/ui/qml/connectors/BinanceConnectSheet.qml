import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brisel

// The exchange's connect sheet: the user's own API key pair in masked fields, which permissions to
// give, a link to the exchange's API management, and Connect, which has the connector store check
// the pair with the exchange before it stores anything.
SheetChrome {
    id: sheet
    // `app` (the chrome's): the connector store the state connects through.
    readonly property alias state: connect
    signal connected()

    objectName: "binanceConnectSheet"
    title: "Connect Binance"
    subtitle: "With your own API key"
    width: 460

    BinanceConnectState {
        id: connect
        objectName: "binanceConnectState"
        store: sheet.app ? sheet.app.connectors : null
        onConnected: sheet.connected()
    }
    readonly property bool ready: connect.canConnect(keyField.text, secretField.text)

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 14
        LogoMark { name: "brisel"; size: 40; anchors.verticalCenter: parent.verticalCenter }
        Icon { name: "arrow.left.arrow.right"; size: 12; color: Theme.faint; anchors.verticalCenter: parent.verticalCenter }
        LogoMark { name: "binance"; size: 40; anchors.verticalCenter: parent.verticalCenter }
    }
    FormField {
        width: parent.width
        label: "API key"
        BoxedTextField {
            id: keyField
            objectName: "keyField"
            width: parent.width
            placeholder: "Paste the API key"
            mono: true
            input.echoMode: TextInput.Password
            input.inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        }
    }
    FormField {
        width: parent.width
        label: "Secret key"
        BoxedTextField {
            id: secretField
            objectName: "secretField"
            width: parent.width
            placeholder: "Paste the secret key"
            mono: true
            input.echoMode: TextInput.Password
            input.inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        }
    }
    NoteBox {
        width: parent.width
        symbol: "key"
        tint: Theme.muted
        text: "On Binance: Profile → API Management → Create API. Leave Withdrawals off. Turn on Spot trading only if you want Brisel to place orders."
    }
    NoteBox {
        width: parent.width
        symbol: "lock.shield"
        tint: Theme.muted
        text: "The key is saved in this computer’s keyring and sent only to Binance."
    }
    PressStyle {
        objectName: "managementLink"
        contentItem: Text {
            text: "Open Binance API Management"
            font.pointSize: Theme.pt(13)
            font.weight: Font.Medium
            color: Theme.text
        }
        onClicked: Qt.openUrlExternally(connect.managementURL())
    }
    Text {
        objectName: "connectError"
        visible: connect.error.length > 0
        width: parent.width
        text: connect.error
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.red
        wrapMode: Text.Wrap
    }

    foot: [
        WideButton {
            objectName: "connectButton"
            Layout.fillWidth: true
            kind: "black"
            enabled: sheet.ready
            text: connect.busy ? "Checking" : "Connect"
            contentItem: Row {
                spacing: 6
                Item { width: Math.max(0, (parent.width - connectLabel.implicitWidth - (connect.busy ? 20 : 0)) / 2); height: 1 }
                Spinner { visible: connect.busy; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    id: connectLabel
                    anchors.verticalCenter: parent.verticalCenter
                    text: connect.busy ? "Checking" : "Connect"
                    font.pointSize: Theme.pt(14)
                    font.weight: Font.Medium
                    color: sheet.ready ? "white" : Theme.disabledText
                }
            }
            onClicked: connect.connect(keyField.text, secretField.text)
        }
    ]
}
