import QtQuick
import Brisel

// The row that pages through time: the period's title, "Today", "Previous" and "Next".
Row {
    id: nav
    property string title
    signal today()
    signal previous()
    signal next()

    spacing: 2
    Text {
        objectName: "periodTitle"
        width: nav.width - todayButton.width - back.width - forward.width - 3 * nav.spacing
        anchors.verticalCenter: parent.verticalCenter
        text: nav.title
        font.pointSize: Theme.pt(15)
        font.weight: Font.Medium
        color: Theme.text
    }
    PressStyle {
        id: todayButton
        objectName: "todayButton"
        anchors.verticalCenter: parent.verticalCenter
        leftPadding: 10
        rightPadding: 10
        implicitHeight: 30
        onClicked: nav.today()
        contentItem: Text {
            text: "Today"
            verticalAlignment: Text.AlignVCenter
            font.pointSize: Theme.pt(13)
            font.weight: Font.Medium
            color: Theme.text
        }
    }
    PayIconButton { id: back; objectName: "previousButton"; anchors.verticalCenter: parent.verticalCenter; symbol: "chevron.left"; label: "Previous"; onClicked: nav.previous() }
    PayIconButton { id: forward; objectName: "nextButton"; anchors.verticalCenter: parent.verticalCenter; symbol: "chevron.right"; label: "Next"; onClicked: nav.next() }
}
