import QtQuick
import Brisel

// Stands in for a wallet view that is still to be built: a plain card naming what will show here.
CardSurface {
    id: card
    property string heading
    property string line
    implicitHeight: column.implicitHeight + 48
    Column {
        id: column
        x: 24
        y: 24
        width: card.width - 48
        spacing: 6
        Text { width: parent.width; text: card.heading; font.pointSize: Theme.pt(15); font.weight: Font.DemiBold; color: Theme.text; wrapMode: Text.Wrap }
        Text { width: parent.width; text: card.line; font.pointSize: Theme.pt(12.5); color: Theme.muted; wrapMode: Text.Wrap }
    }
}
