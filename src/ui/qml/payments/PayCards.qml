import QtQuick
import QtQuick.Layouts
import Brisel

// The two cards over the schedule: side by side with equal heights on a wide page, stacked (the
// status card at its natural height) on a compact one.
Item {
    id: cards
    property bool compact: false
    property var bars: []
    property string weekTotal
    property bool leavesOut: false
    property int dueCount: 0
    property string dueText

    width: parent ? parent.width : implicitWidth
    implicitHeight: compact ? stacked.implicitHeight : wide.implicitHeight

    RowLayout {
        id: wide
        objectName: "wideCards"
        visible: !cards.compact
        width: parent.width
        spacing: 14
        PayNext7Card {
            objectName: "next7Card"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignTop
            bars: cards.bars
            weekTotal: cards.weekTotal
            leavesOut: cards.leavesOut
        }
        PayStatusCard {
            objectName: "statusCard"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignTop
            fill: true
            dueCount: cards.dueCount
            dueText: cards.dueText
        }
    }
    Column {
        id: stacked
        objectName: "stackedCards"
        visible: cards.compact
        width: parent.width
        spacing: 12
        PayNext7Card {
            width: parent.width
            bars: cards.bars
            weekTotal: cards.weekTotal
            leavesOut: cards.leavesOut
        }
        PayStatusCard {
            width: parent.width
            fill: false
            dueCount: cards.dueCount
            dueText: cards.dueText
        }
    }
}
