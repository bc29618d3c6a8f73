import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The one-line summary under a reply from the confidential cloud: the verdict's shield, its
// headline and the model's short name, in a capsule that opens the proof sheet. `proof` is the
// reply's proof as the app describes it (CloudStatus.describe).
Button {
    id: chip
    property var proof: ({})
    readonly property alias sheet: sheet

    padding: 0
    leftPadding: 10
    rightPadding: 10
    topPadding: 6
    bottomPadding: 6
    font.pointSize: Theme.pt(12.5)
    scale: down ? 0.94 : 1
    Behavior on scale { NumberAnimation { duration: Motion.duration(0.15); easing.type: Motion.easing(0.85) } }
    Accessible.name: proof.accessibleLabel || ""

    contentItem: Row {
        spacing: 6
        Icon {
            objectName: "chipShield"
            name: chip.proof.chipSymbol || "checkmark.shield"
            size: 13
            color: Theme.tone(chip.proof.chipTone)
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "chipHeadline"
            text: chip.proof.headline || ""
            font: chip.font
            color: Theme.text
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "chipModel"
            text: chip.proof.shortModel || ""
            font: chip.font
            color: Theme.muted
            maximumLineCount: 1
            anchors.verticalCenter: parent.verticalCenter
        }
        Icon {
            name: "chevron.right"
            size: 9
            font.weight: Font.DemiBold
            color: Theme.faint
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: Rectangle {
        radius: height / 2
        color: Theme.subtle
        border.width: 1
        border.color: Theme.border
    }

    onClicked: sheet.open()

    ProofSheet {
        id: sheet
        proof: chip.proof
    }
    FocusRing {}
}
