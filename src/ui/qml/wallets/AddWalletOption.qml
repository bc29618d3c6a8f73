import QtQuick
import Brisel

// One choice of the add-wallet sheet's first step: a symbol tile, a title over a subtitle, a chevron.
SelectRow {
    id: option
    property string symbol
    leading: Component { WalletSymbolTile { symbol: option.symbol; size: 34; tint: Theme.text } }
    trailing: Component { Icon { name: "chevron.right"; size: 11; font.weight: Font.DemiBold; color: Theme.faint } }
}
