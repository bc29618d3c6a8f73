import QtQuick
import Brisel

// An order's cancel control: "Cancel" (a plain small button, 26 points high) or, while its cancel
// runs, a small spinner in a 64 × 26 frame.
Item {
    id: control
    property bool cancelling: false
    signal clicked()

    implicitWidth: cancelling ? 64 : button.implicitWidth
    implicitHeight: 26
    Spinner {
        objectName: "cancelSpinner"
        visible: control.cancelling
        anchors.centerIn: parent
    }
    TradeSmallButton {
        id: button
        objectName: "cancelButton"
        visible: !control.cancelling
        kind: "plain"
        buttonHeight: 26
        text: "Cancel"
        onClicked: control.clicked()
    }
}
