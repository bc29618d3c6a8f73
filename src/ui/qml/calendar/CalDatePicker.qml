import QtQuick
import QtQuick.Controls
import Brisel

// The item sheet's day picker: a month of days from Monday, with the months before and after, in a
// popup 280 wide. Picking a day raises `picked`.
Popup {
    id: picker
    property date date
    // Months away from the item's month, by the arrows.
    property int offset: 0
    readonly property date shown: new Date(date.getFullYear(), date.getMonth() + offset, 1)
    signal picked(date day)

    objectName: "datePicker"
    focus: true
    width: 280
    padding: 12
    onAboutToShow: offset = 0
    background: Rectangle { radius: 12; color: Theme.bg; border.width: 1; border.color: Theme.border }

    contentItem: Column {
        spacing: 6
        Row {
            width: parent.width
            Text {
                width: parent.width - 60
                anchors.verticalCenter: parent.verticalCenter
                text: grid.title
                font.pointSize: Theme.pt(13)
                font.weight: Font.Medium
                color: Theme.text
            }
            PayIconButton { symbol: "chevron.left"; label: "Previous month"; onClicked: picker.offset -= 1 }
            PayIconButton { symbol: "chevron.right"; label: "Next month"; onClicked: picker.offset += 1 }
        }
        DayOfWeekRow {
            width: parent.width
            locale: grid.locale
            delegate: Text { text: shortName; horizontalAlignment: Text.AlignHCenter; font.pointSize: Theme.pt(11); color: Theme.hint; required property string shortName }
        }
        MonthGrid {
            id: grid
            objectName: "monthGrid"
            width: parent.width
            month: picker.shown.getMonth()
            year: picker.shown.getFullYear()
            // Weeks from Monday, in English.
            locale: Qt.locale("en_GB")
            onClicked: (day) => picker.picked(day)
            delegate: Text {
                required property var model
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: model.day
                font.pointSize: Theme.pt(12.5)
                color: model.month === grid.month ? Theme.text : Theme.faint
            }
        }
    }
}
