import QtQuick
import QtQuick.Controls.Basic
import Brisel

// A control that is shown but not available yet: it cannot be used, is drawn at 70 % and tells its
// `reason` under the pointer. The control goes inside (default property).
Item {
    id: wrapper
    property string reason
    default property alias content: inner.data
    implicitWidth: inner.childrenRect.width
    implicitHeight: inner.childrenRect.height
    Item {
        id: inner
        anchors.fill: parent
        enabled: false
        opacity: 0.7
    }
    HoverHandler { id: pointer }
    ToolTip.visible: pointer.hovered && reason.length > 0
    ToolTip.delay: 600
    ToolTip.text: reason
}
