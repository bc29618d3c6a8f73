import QtQuick
import Brisel

// The apps tab, a feature still to come: a note that DeFi positions are not tracked yet and a
// "Connect a DApp" button that is switched off and says why.
Column {
    id: dapps
    spacing: 10
    EmptyNote { width: dapps.width; text: "DeFi positions (lending, perps, vaults) aren't tracked yet." }
    NotYet {
        objectName: "connectDApp"
        reason: qsTr("Connecting apps is coming soon")
        OutlineButton { text: qsTr("Connect a DApp") }
    }
}
