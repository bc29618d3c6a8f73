import QtQuick
import Brisel

// The approval sheet before its scan has revealed the checks.
Rectangle {
    property AppModel model
    property ToastCenter toasts
    color: "#8a8a8a"
    ApprovalSheet {
        anchors.centerIn: parent
        model: parent.model
        autoScan: false
    }
}
