import QtQuick
import Brisel

// The position sheet's header: the market's logo (34 points; `logoKey` "" for none), its title and
// subtitle, and the round close button, which asks dismiss().
Item {
    id: header
    property string coin
    property string logoKey
    property string title
    property string subtitle
    signal dismiss()

    implicitHeight: Math.max(34, heading.implicitHeight) + 32

    MarketLogo {
        id: logo
        x: 20
        anchors.verticalCenter: parent.verticalCenter
        size: 34
        key: header.logoKey
        name: header.coin
    }
    Column {
        id: heading
        x: logo.x + logo.width + 12
        width: header.width - x - 12 - close.width - 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: "sheetTitle"
            width: parent.width
            text: header.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pointSize: Theme.pt(17)
            font.weight: Font.DemiBold
            color: Theme.text
        }
        Text {
            objectName: "sheetSubtitle"
            width: parent.width
            text: header.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pointSize: Theme.pt(13)
            color: Theme.muted
        }
    }
    TradeSheetClose {
        id: close
        objectName: "sheetClose"
        x: header.width - 20 - width
        anchors.verticalCenter: parent.verticalCenter
        onClicked: header.dismiss()
    }
}
