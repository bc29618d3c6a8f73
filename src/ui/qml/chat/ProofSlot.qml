import QtQuick
import Brisel

// Where the proof of a private-cloud reply shows, last in the reply. The proof chip takes this
// place; until then a plain chip shows the proof's shield and headline.
Row {
    id: slot
    objectName: "proofSlot"
    property var proof: ({})

    spacing: 6
    Icon {
        anchors.verticalCenter: parent.verticalCenter
        name: "checkmark.shield"
        size: 14
        color: slot.proof.state === "failed" ? Theme.red : slot.proof.state === "verified" ? Theme.green : Theme.text
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: slot.proof.headline || ""
        font.pointSize: Theme.pt(12.5)
        color: Theme.muted
    }
    Icon { anchors.verticalCenter: parent.verticalCenter; name: "chevron.right"; size: 11; color: Theme.faint }
}
