import QtQuick
import Brisel

// "Close" and the three shares of a position (25 %, 50 % and all of it), sharing the row's width.
// While a close is being prepared (`busy`, the fraction; null for none) every button is disabled and
// the busy one shows a spinner before its text.
Row {
    id: buttons
    // {fraction, text, kind, label}
    property var options: []
    property var busy: null
    signal closeAsked(real fraction)

    spacing: 6
    Text {
        id: title
        anchors.verticalCenter: parent.verticalCenter
        rightPadding: 4
        text: "Close"
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.muted
    }
    Repeater {
        model: buttons.options
        delegate: TradeSmallButton {
            id: button
            required property var modelData
            objectName: "close:" + modelData.text
            width: (buttons.width - title.width - buttons.spacing * buttons.options.length) / Math.max(1, buttons.options.length)
            kind: modelData.kind
            buttonHeight: 32
            enabled: buttons.busy === null || buttons.busy === undefined
            text: modelData.text
            Accessible.name: modelData.label
            contentItem: Item {
                implicitWidth: label.implicitWidth + (spinner.visible ? spinner.width + 5 : 0)
                Row {
                    anchors.centerIn: parent
                    spacing: 5
                    Spinner {
                        id: spinner
                        objectName: "closeSpinner"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: buttons.busy === button.modelData.fraction
                        color: button.labelColor
                        width: 12
                        height: 12
                    }
                    Text {
                        id: label
                        anchors.verticalCenter: parent.verticalCenter
                        text: button.text
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(12.5)
                        font.weight: Font.Medium
                        color: button.labelColor
                    }
                }
            }
            onClicked: buttons.closeAsked(modelData.fraction)
        }
    }
}
