import QtQuick
import Brisel

// The home markets card in one look (`look`), four times: an up day, a down day, no prices yet, and
// no prices because the feed's endpoint setting was refused (its sentence under the face).
Rectangle {
    id: scene
    property AppRoot app: null
    property string look: "holo"
    color: Theme.subtle

    // The day's closes, oldest first: one rising, one falling.
    readonly property var rising: [100, 101, 100.5, 102, 103.5, 103, 104, 105.5, 105, 106.2, 107, 108]
    readonly property var falling: [108, 107.2, 107.5, 106, 104.8, 105.2, 103.9, 102.5, 103, 101.4, 100.6, 100]
    readonly property var risingSpark: ({ BTC: rising, ETH: rising, SOL: falling, HYPE: rising })
    readonly property var fallingSpark: ({ BTC: falling, ETH: falling, SOL: falling, HYPE: rising })

    HomeMarketsFigures {
        id: upDay
        perps: ({ BTC: { px: 67123.4, prev: 65980 }, ETH: { px: 3512.8, prev: 3420.1 },
                  SOL: { px: 148.32, prev: 149.1 }, HYPE: { px: 24.71, prev: 23.05 } })
    }
    HomeMarketsFigures {
        id: downDay
        perps: ({ BTC: { px: 63410, prev: 66020 }, ETH: { px: 3210.5, prev: 3399 },
                  SOL: { px: 139.9, prev: 150.2 }, HYPE: { px: 3.456, prev: 3.41 } })
    }
    HomeMarketsFigures { id: noData }
    HomeMarketsFigures { id: refused; failed: true }
    readonly property string refusal: "The setting brisel.market.hyperliquid isn't an http or https address. Correct it in the settings file and start Brisel again."

    Row {
        x: 24
        y: 24
        spacing: 24
        Repeater {
            model: [["Up day", upDay, scene.risingSpark, ""], ["Down day", downDay, scene.fallingSpark, ""],
                    ["No prices yet", noData, ({}), ""], ["Setting refused", refused, ({}), scene.refusal]]
            delegate: Column {
                required property var modelData
                spacing: 10
                Text { text: modelData[0]; font.pointSize: Theme.pt(12); font.weight: Font.Medium; color: Theme.muted }
                MarketsCardBody {
                    width: 440
                    look: scene.look
                    figures: modelData[1]
                    spark: modelData[2]
                    status: modelData[3]
                }
            }
        }
    }
}
