import QtQuick
import QtQuick.Templates as T
import Brisel

// Where a secondary click lands on a row, tile or button that has a context menu: it fills its parent
// and takes right presses for itself, so that nothing beneath ever sees one (a button that saw the
// press, even through a handler of its own, would take the release for a click); left presses pass
// through. The click opens `menu`, or one made from `menuSource` the first time (so a long list
// builds no menus up front), where the pointer is. `asked` is raised just before, for a host that
// gives the menu its values only when it opens.
MouseArea {
    id: area
    property T.Menu menu: null
    property Component menuSource: null
    signal asked()

    anchors.fill: parent
    acceptedButtons: Qt.RightButton
    enabled: menu !== null || menuSource !== null
    // Once the click's release has been delivered: a menu shown under the pointer during it would
    // take that release for a pick of the row beneath.
    onClicked: Qt.callLater(area.openMenu)

    // Opens the menu where the pointer is, making it first when it comes from a component.
    function openMenu() {
        asked()
        if (!menu && menuSource) menu = menuSource.createObject(area.parent)
        if (menu) menu.popup()
    }
}
