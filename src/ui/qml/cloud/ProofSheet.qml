import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Brisel

// Everything that was verified about one exchange with the confidential cloud: the verdict and its
// counts, what left this computer, the attestation's facts, every check by group with where it was
// made, the enclave's measurements, and a link to check again on the provider's own page. It only
// reads the proof (as CloudStatus.describe gives it).
Popup {
    id: sheet
    property var proof: ({})
    property bool showMeasurements: false

    parent: T.Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    width: 560
    height: Math.min(680, parent ? parent.height : 680)
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: showMeasurements = false

    background: SheetPaper { radius: Theme.radius; clip: true }

    component CardFrame: Rectangle {
        radius: 14
        color: Theme.bg
        border.width: 1
        border.color: Theme.border
    }
    component FactRow: Item {
        id: fact
        property string label
        property string value
        property bool mono: false
        width: parent ? parent.width : 0
        implicitHeight: Math.max(labelText.implicitHeight, valueText.implicitHeight) + 16
        Text {
            id: labelText
            y: 8
            width: 96
            text: fact.label
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
        }
        Text {
            id: valueText
            x: 108
            y: 8
            width: fact.width - 108
            text: fact.value
            color: Theme.text
            font.family: fact.mono ? "monospace" : Qt.application.font.family
            font.pointSize: fact.mono ? Theme.pt(11.5) : Theme.pt(13)
            wrapMode: fact.mono ? Text.NoWrap : Text.Wrap
            maximumLineCount: fact.mono ? 1 : 3
            elide: Text.ElideMiddle
        }
    }
    component SectionTitle: Text {
        font.pixelSize: 12
        font.weight: Font.DemiBold
        font.letterSpacing: 0.4
        font.capitalization: Font.AllUppercase
        color: Theme.muted
    }

    contentItem: Flickable {
        id: scroller
        clip: true
        contentWidth: width
        contentHeight: column.height + 40
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: 22
            y: 16
            width: scroller.width - 44
            spacing: 18

            Item {
                objectName: "proofHeader"
                width: parent.width
                height: Math.max(headerText.height, done.height)
                Icon {
                    id: shield
                    objectName: "headerShield"
                    name: sheet.proof.headerSymbol || "checkmark.shield"
                    size: 26
                    color: Theme.tone(sheet.proof.headerTone)
                }
                Column {
                    id: headerText
                    x: shield.width + 12
                    width: parent.width - x - done.width - 12
                    spacing: 3
                    Text {
                        objectName: "proofHeadline"
                        text: sheet.proof.headline || ""
                        font.family: Theme.serifRegular
                        font.pixelSize: 24
                        color: Theme.text
                        width: parent.width
                        wrapMode: Text.Wrap
                    }
                    Text {
                        objectName: "proofSummary"
                        text: sheet.proof.summary || ""
                        font.pixelSize: 13
                        color: Theme.muted
                        width: parent.width
                        wrapMode: Text.Wrap
                    }
                }
                PlainCardButton {
                    id: done
                    objectName: "proofDone"
                    anchors.right: parent.right
                    text: "Done"
                    onClicked: sheet.close()
                }
            }

            NoteBox {
                width: parent.width
                symbol: "lock"
                text: sheet.proof.privacy || ""
                tint: Theme.muted
            }

            CardFrame {
                width: parent.width
                height: facts.height + 8
                Column {
                    id: facts
                    x: 14
                    y: 4
                    width: parent.width - 28
                    Repeater {
                        model: sheet.proof.facts || []
                        delegate: FactRow {
                            required property var modelData
                            label: modelData.label
                            value: modelData.value
                            mono: modelData.mono
                        }
                    }
                }
            }

            Repeater {
                objectName: "proofGroups"
                model: sheet.proof.groups || []
                delegate: Column {
                    id: group
                    required property var modelData
                    width: column.width
                    spacing: 8
                    SectionTitle { text: group.modelData.name }
                    CardFrame {
                        width: parent.width
                        height: rows.height
                        Column {
                            id: rows
                            x: 14
                            width: parent.width - 28
                            Repeater {
                                model: group.modelData.checks
                                delegate: Column {
                                    id: check
                                    required property var modelData
                                    required property int index
                                    width: rows.width
                                    Rectangle { visible: check.index > 0; width: parent.width; height: 1; color: Theme.border }
                                    Item {
                                        width: parent.width
                                        height: texts.height + 20
                                        Icon {
                                            id: mark
                                            y: 11
                                            name: check.modelData.symbol
                                            size: 14
                                            color: Theme.tone(check.modelData.tone)
                                        }
                                        Column {
                                            id: texts
                                            x: mark.width + 10
                                            y: 10
                                            width: parent.width - x - source.width - 8
                                            spacing: 2
                                            Text {
                                                text: check.modelData.title
                                                font.pointSize: Theme.pt(13.5)
                                                color: Theme.text
                                                width: parent.width
                                                wrapMode: Text.Wrap
                                            }
                                            Text {
                                                visible: text.length > 0
                                                text: check.modelData.detail
                                                font.pixelSize: 12
                                                color: Theme.muted
                                                width: parent.width
                                                wrapMode: Text.Wrap
                                            }
                                        }
                                        Text {
                                            id: source
                                            y: 11
                                            anchors.right: parent.right
                                            text: check.modelData.source
                                            font.pixelSize: 11
                                            color: Theme.hint
                                            horizontalAlignment: Text.AlignRight
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Column {
                objectName: "proofMeasurements"
                visible: sheet.proof.hasMeasurements === true
                width: parent.width
                spacing: 8
                Item {
                    width: toggleRow.width
                    height: toggleRow.height
                    Row {
                        id: toggleRow
                        spacing: 6
                        SectionTitle { text: "Measurements, from the model's quote"; anchors.verticalCenter: parent.verticalCenter }
                        Icon {
                            name: "chevron.right"
                            size: 9
                            font.weight: Font.DemiBold
                            color: Theme.faint
                            rotation: sheet.showMeasurements ? 90 : 0
                            anchors.verticalCenter: parent.verticalCenter
                            Behavior on rotation { NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(0.85) } }
                        }
                    }
                    MouseArea {
                        objectName: "measurementsToggle"
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: sheet.showMeasurements = !sheet.showMeasurements
                    }
                }
                CardFrame {
                    objectName: "measurementsCard"
                    visible: opacity > 0
                    opacity: sheet.showMeasurements ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(0.85) } }
                    width: parent.width
                    height: sheet.showMeasurements ? measured.height + 8 : 0
                    Column {
                        id: measured
                        x: 14
                        y: 4
                        width: parent.width - 28
                        Repeater {
                            model: sheet.proof.measurements || []
                            delegate: FactRow {
                                required property var modelData
                                label: modelData.label
                                value: modelData.value
                                mono: true
                            }
                        }
                    }
                }
            }

            PlainCardButton {
                objectName: "verifyLink"
                width: parent.width
                symbol: "arrow.up.right.square"
                text: "Check it again in VESK's Verification Center"
                onClicked: Qt.openUrlExternally(sheet.proof.verifyURL)
            }
        }
    }
}
