import QtQuick
import Brisel

// The click area of a card or row that opens something and is no button: the keyboard reaches it
// too. Tab gives it the keyboard (the focus ring shows it) and Space or Return acts as a click.
MouseArea {
    id: area
    signal activated()
    cursorShape: Qt.PointingHandCursor
    activeFocusOnTab: true
    onClicked: activated()
    Keys.onSpacePressed: activated()
    Keys.onReturnPressed: activated()
    Keys.onEnterPressed: activated()
    FocusRing { shown: area.activeFocus }
}
