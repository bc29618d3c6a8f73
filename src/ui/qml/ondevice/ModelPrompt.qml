import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic
import Brisel

// The card above the composer of an empty on-device chat that offers, follows and retries the
// download of the selected model: "Fly offline", "Waiting for Wi-Fi", "In flight" with the rainbow
// bar, "Landing" with a spinner, "Download stopped" with the failure sentence. It is gone, leaving no
// frame, once the model is ready; it fades in, and fades out while shrinking to 97%. Only its trailing
// control acts, through the model store.
Item {
    id: prompt
    // The app, whose model store the prompt tells of.
    property AppRoot app: null
    readonly property bool hasStore: app !== null && app.model.models !== null
    readonly property bool present: hasStore && app.model.models.promptShown

    implicitWidth: 520
    implicitHeight: present ? card.implicitHeight : 0
    visible: present || card.opacity > 0
    Behavior on implicitHeight { NumberAnimation { duration: Motion.duration(0.35); easing.type: Motion.easing(1.0) } }

    Item {
        id: card
        objectName: "modelPromptCard"
        width: prompt.width
        height: implicitHeight
        implicitHeight: row.implicitHeight + 24
        opacity: prompt.present ? 1 : 0
        scale: prompt.present ? 1 : 0.97
        Behavior on opacity { NumberAnimation { duration: Motion.duration(0.35); easing.type: Motion.easing(1.0) } }
        Behavior on scale { NumberAnimation { duration: Motion.duration(0.35); easing.type: Motion.easing(1.0) } }

        HoloFoil {
            anchors.fill: parent
            radius: 18
            strength: 0.5
            base0: "white"
            base1: Qt.rgba(247 / 255, 244 / 255, 255 / 255, 1)
            base2: "white"
        }
        RowLayout {
            id: row
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 12

            Rectangle {
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                Layout.alignment: Qt.AlignVCenter
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.7)
                clip: true
                Image {
                    readonly property url picture: Holo.picture("pebra-flight")
                    visible: picture.toString() !== ""
                    source: picture
                    width: 46
                    height: 46
                    x: -1
                    y: 2
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    mipmap: true
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 2
                Text {
                    objectName: "modelPromptTitle"
                    Layout.fillWidth: true
                    text: prompt.hasStore ? prompt.app.model.models.promptTitle : ""
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    wrapMode: Text.Wrap
                }
                Text {
                    objectName: "modelPromptSubtitle"
                    Layout.fillWidth: true
                    text: prompt.hasStore ? prompt.app.model.models.promptSubtitle : ""
                    textFormat: Text.PlainText
                    color: Theme.muted
                    font.pointSize: Theme.pt(12.5)
                    wrapMode: Text.Wrap
                }
                HoloBar {
                    objectName: "modelPromptBar"
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    visible: prompt.hasStore && prompt.app.model.models.promptControl === "pause"
                    value: prompt.hasStore ? prompt.app.model.models.promptFraction : 0
                }
            }
            Item {
                Layout.minimumWidth: 8
                Layout.preferredWidth: 8
            }
            Item {
                Layout.preferredWidth: 38
                Layout.preferredHeight: 38
                Layout.alignment: Qt.AlignVCenter
                HoloIconButton {
                    objectName: "modelPromptButton"
                    anchors.centerIn: parent
                    visible: prompt.hasStore && prompt.app.model.models.promptControl !== "spinner"
                    symbol: prompt.hasStore ? prompt.app.model.models.promptSymbol : ""
                    label: prompt.hasStore ? prompt.app.model.models.promptLabel : ""
                    onClicked: prompt.app.model.models.promptAction()
                }
                BusyIndicator {
                    objectName: "modelPromptSpinner"
                    anchors.centerIn: parent
                    visible: prompt.hasStore && prompt.app.model.models.promptControl === "spinner"
                    running: visible
                    width: 18
                    height: 18
                    padding: 0
                }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 18
            color: "transparent"
            border.width: 1
            border.color: Theme.border
        }
    }
}
