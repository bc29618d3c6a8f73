import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Brisel

// The banner above the composer in Private Cloud mode: whether a key is there, whether the chosen
// model's enclave just passed its check (and if not, why), and what to do next. Coming on screen it
// reads the key again, loads the model list and checks the enclave when no check is kept.
Item {
    id: prompt
    // The app: its cloud status and, for the settings link, its model.
    property AppRoot app: null
    readonly property alias sheet: sheet

    implicitWidth: 560
    implicitHeight: row.height + 24

    function showProof() {
        if (app && app.cloud.hasPreflight) sheet.open()
    }

    Component.onCompleted: if (visible && app) app.cloud.appeared()
    onVisibleChanged: if (visible && app) app.cloud.appeared()

    Shape {
        anchors.fill: parent
        ShapePath {
            readonly property real w: prompt.width
            readonly property real h: prompt.height
            readonly property real r: 18
            strokeWidth: 1
            strokeColor: Theme.border
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: prompt.width; y2: prompt.height
                GradientStop { position: 0; color: "white" }
                GradientStop { position: 0.5; color: Qt.rgba(247 / 255, 244 / 255, 1, 1) }
                GradientStop { position: 1; color: "white" }
            }
            startX: r; startY: 0.5
            PathLine { x: prompt.width - 18; y: 0.5 }
            PathArc { x: prompt.width - 0.5; y: 18; radiusX: 18; radiusY: 18 }
            PathLine { x: prompt.width - 0.5; y: prompt.height - 18 }
            PathArc { x: prompt.width - 18; y: prompt.height - 0.5; radiusX: 18; radiusY: 18 }
            PathLine { x: 18; y: prompt.height - 0.5 }
            PathArc { x: 0.5; y: prompt.height - 18; radiusX: 18; radiusY: 18 }
            PathLine { x: 0.5; y: 18 }
            PathArc { x: 18; y: 0.5; radiusX: 18; radiusY: 18 }
        }
    }

    // A tap on the banner opens the kept check's proof, as the proof button does.
    MouseArea {
        objectName: "promptTapArea"
        anchors.fill: parent
        onClicked: prompt.showProof()
    }

    Item {
        id: row
        x: 12
        y: 12
        width: prompt.width - 24
        height: Math.max(tile.height, texts.height, trailing.height)

        Rectangle {
            id: tile
            width: 44
            height: 44
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.8)
            anchors.verticalCenter: parent.verticalCenter
            Icon { anchors.centerIn: parent; name: "lock.shield"; size: 19; font.weight: Font.Medium; color: Theme.text }
        }
        Column {
            id: texts
            x: tile.width + 12
            width: row.width - x - (trailing.width > 0 ? trailing.width + 8 : 0) - 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "promptTitle"
                width: parent.width
                text: prompt.app ? prompt.app.cloud.promptTitle : ""
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Theme.text
            }
            Text {
                objectName: "promptLine"
                width: parent.width
                visible: text.length > 0
                text: prompt.app ? prompt.app.cloud.promptLine : ""
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
                wrapMode: Text.Wrap
                // A new line fades in.
                onTextChanged: fadeIn.restart()
                NumberAnimation on opacity {
                    id: fadeIn
                    running: false
                    from: 0
                    to: 1
                    duration: Motion.duration(0.5)
                    easing.type: Motion.easing(1.0)
                }
            }
        }
        Item {
            id: trailing
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: proofButton.visible ? proofButton.width : addKey.visible ? addKey.width : 0
            height: proofButton.visible ? proofButton.height : addKey.visible ? addKey.height : 0
            PlainCardButton {
                id: proofButton
                objectName: "promptProof"
                visible: prompt.app !== null && prompt.app.cloud.hasKey && prompt.app.cloud.hasPreflight
                symbol: "checkmark.shield"
                symbolSize: 15
                leftPadding: 10
                rightPadding: 10
                Accessible.name: "View proof"
                Tip { visible: parent.hovered; delay: 600; text: "See what was checked" }
                onClicked: prompt.showProof()
            }
            BlackButton {
                id: addKey
                objectName: "promptAddKey"
                visible: prompt.app !== null && !prompt.app.cloud.hasKey
                text: "Add key"
                onClicked: prompt.app.model.openPage("settings", "cloud")
            }
        }
    }

    ProofSheet {
        id: sheet
        proof: prompt.app ? prompt.app.cloud.preflightProof : ({})
    }
}
