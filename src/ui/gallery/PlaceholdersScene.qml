import QtQuick
import Brisel

// The accounts and apps tabs, features still to come: their controls switched off.
Rectangle {
    color: Theme.bg
    Row {
        x: 28
        y: 24
        spacing: 40
        AccountsList { width: 420 }
        DAppsList { width: 420 }
    }
}
