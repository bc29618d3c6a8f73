import QtQuick
import Brisel

// A titled sequence of steps joined by connectors: side by side when that fits the width (each
// column its wider text plus 10, at least 96), else one under another with wrapping texts. A guard
// step has the accent disc with the shield.
ChatCard {
    id: card
    objectName: "flowCard"
    property var value
    // The steps' wider texts at the side-by-side sizes, measured unwrapped.
    readonly property var textWidths: {
        const out = []
        for (let i = 0; i < measures.count; ++i) {
            const m = measures.itemAt(i)
            out.push(m ? m.implicitWidth : 0)
        }
        return out
    }
    readonly property bool across: CardRules.flowAcross(textWidths, width - 32)
    hasHead: true
    head: CardTitle { text: card.value.title; width: Math.min(implicitWidth, card.width - 32) }

    component Dot: Item {
        property bool isGuard
        width: 20
        height: 20
        Rectangle {
            visible: parent.isGuard
            anchors.fill: parent
            radius: 10
            color: Theme.accent
        }
        Icon {
            visible: parent.isGuard
            anchors.centerIn: parent
            name: "checkmark.shield.fill"
            size: 10
            color: "white"
        }
        Rectangle {
            visible: !parent.isGuard
            anchors.centerIn: parent
            width: 12
            height: 12
            radius: 6
            color: Theme.bg
            border.width: 2
            border.color: Theme.text
        }
    }

    component StepTexts: Column {
        property var step
        property bool wide
        property real titleSize: wide ? 12.5 : 13
        property real detailSize: wide ? 11.5 : 12
        spacing: 2
        Text {
            width: parent.wide ? implicitWidth : parent.width
            text: parent.step.title
            textFormat: Text.PlainText
            wrapMode: parent.wide ? Text.NoWrap : Text.Wrap
            font.pointSize: Theme.pt(parent.titleSize)
            font.weight: Font.Medium
            color: parent.step.isGuard ? Theme.accent : Theme.text
        }
        Text {
            width: parent.wide ? implicitWidth : parent.width
            text: parent.step.detail
            textFormat: Text.PlainText
            wrapMode: parent.wide ? Text.NoWrap : Text.Wrap
            font.pointSize: Theme.pt(parent.detailSize)
            color: Theme.muted
        }
    }

    Item {
        width: parent.width
        height: card.across ? acrossRow.implicitHeight : downColumn.implicitHeight

        // Unseen measures of each step's texts side by side.
        Repeater {
            id: measures
            model: card.value.steps
            delegate: StepTexts {
                required property var modelData
                visible: false
                step: modelData
                wide: true
            }
        }

        Row {
            id: acrossRow
            objectName: "flowAcross"
            visible: card.across
            Repeater {
                model: card.value.steps
                delegate: Column {
                    id: column
                    required property var modelData
                    required property int index
                    readonly property bool last: index === card.value.steps.length - 1
                    width: Math.max(96, texts.implicitWidth + 10)
                    spacing: 8
                    Row {
                        width: parent.width
                        Dot { id: dot; isGuard: column.modelData.isGuard }
                        Rectangle {
                            visible: !column.last
                            anchors.verticalCenter: dot.verticalCenter
                            width: column.width - 20
                            height: 1.5
                            color: Theme.border
                        }
                    }
                    StepTexts { id: texts; step: column.modelData; wide: true }
                }
            }
        }

        Column {
            id: downColumn
            objectName: "flowDown"
            visible: !card.across
            width: parent.width
            Repeater {
                model: card.value.steps
                delegate: Row {
                    id: row
                    required property var modelData
                    required property int index
                    readonly property bool last: index === card.value.steps.length - 1
                    width: parent.width
                    spacing: 12
                    Column {
                        id: markers
                        width: 20
                        Dot { isGuard: row.modelData.isGuard }
                        Rectangle {
                            visible: !row.last
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 1.5
                            height: Math.max(18, downTexts.height - 20)
                            color: Theme.border
                        }
                    }
                    StepTexts {
                        id: downTexts
                        width: row.width - 32
                        step: row.modelData
                        wide: false
                        bottomPadding: 12
                    }
                }
            }
        }
    }
}
