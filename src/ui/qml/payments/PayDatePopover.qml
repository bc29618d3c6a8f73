import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The schedule sheet's day picker: a month of days in weeks from Monday, with arrows to the months
// before and after, 280 wide with 12 around. Any day can be picked, past ones too; the chosen day is
// marked. `month` runs from 1 to 12.
Popup {
    id: popover
    property int year: 2026
    property int month: 1
    property int day: 1
    // Months away from the chosen day's month, by the arrows.
    property int offset: 0
    readonly property int shownIndex: year * 12 + (month - 1) + offset
    signal picked(int year, int month, int day)

    objectName: "datePopover"
    width: 280 + 24
    padding: 12
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: offset = 0
    background: Rectangle { radius: 12; color: Theme.bg; border.width: 1; border.color: Theme.border }

    contentItem: Column {
        spacing: 6
        Row {
            width: parent.width
            Text {
                objectName: "monthTitle"
                width: parent.width - 60
                anchors.verticalCenter: parent.verticalCenter
                text: grid.title
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(13)
                font.weight: Font.Medium
                color: Theme.text
            }
            PayIconButton { objectName: "previousMonth"; symbol: "chevron.left"; label: "Previous month"; onClicked: popover.offset -= 1 }
            PayIconButton { objectName: "nextMonth"; symbol: "chevron.right"; label: "Next month"; onClicked: popover.offset += 1 }
        }
        DayOfWeekRow {
            width: parent.width
            locale: grid.locale
            delegate: Text {
                required property string shortName
                text: shortName
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                font.pointSize: Theme.pt(11)
                color: Theme.hint
            }
        }
        MonthGrid {
            id: grid
            objectName: "monthGrid"
            width: parent.width
            month: popover.shownIndex % 12
            year: Math.floor(popover.shownIndex / 12)
            // Weeks from Monday, month names in English.
            locale: Qt.locale("en_GB")
            delegate: Item {
                id: cell
                required property var model
                readonly property bool chosen: model.year === popover.year && model.month + 1 === popover.month
                                               && model.day === popover.day
                objectName: "dayCell"
                implicitWidth: 36
                implicitHeight: 32
                Rectangle {
                    anchors.centerIn: parent
                    width: 30
                    height: 30
                    radius: 15
                    color: cell.chosen ? Theme.text : dayTap.pressed ? Theme.hover : "transparent"
                }
                Text {
                    anchors.centerIn: parent
                    text: cell.model.day
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(12.5)
                    color: cell.chosen ? "white" : cell.model.month === grid.month ? Theme.text : Theme.faint
                }
                TapHandler {
                    id: dayTap
                    onTapped: popover.picked(cell.model.year, cell.model.month + 1, cell.model.day)
                }
            }
        }
    }
}
