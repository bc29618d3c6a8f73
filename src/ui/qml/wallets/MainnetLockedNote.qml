import QtQuick
import Brisel

// Stands under the amount while sends on the picked network are switched off in this build.
NoteBox {
    symbol: "lock.fill"
    text: "Sends on this network are switched off in this build. Pick another network."
    tint: Theme.amber
}
