import QtQuick
import QtTest
import Brisel

// The card kit's symbol tile and small chip: the tile's proportions, the chip's look on and off in
// each tone, that a click only reports (the caller keeps the selection), and the home page's and
// the new-project sheet's use of them.
Item {
    id: top
    width: 600
    height: 400

    Component { id: tileView; SymbolTile { symbol: "folder" } }
    Component {
        id: chipView
        SmallChip {
            id: chip
            text: "Research"
            Icon { objectName: "chipIcon"; name: "book"; size: 12; color: chip.labelColor }
        }
    }
    Component { id: projectsView; HomeProjects { width: 500 } }
    ListModel {
        id: projectRows
        ListElement { name: "Taxes"; symbol: "doc.text"; desc: "Receipts and returns" }
    }
    SignalSpy { id: clicks; signalName: "clicked" }

    TestCase {
        name: "CardKit"
        when: windowShown

        function test_theTileFollowsItsSize_data() {
            return [{ tag: "34", size: 34 }, { tag: "50", size: 50 }]
        }
        function test_theTileFollowsItsSize(data) {
            const tile = createTemporaryObject(tileView, top, { size: data.size, tint: "red" })
            compare(tile.width, data.size)
            compare(tile.height, data.size)
            fuzzyCompare(tile.radius, data.size * 0.28, 0.001)
            compare(tile.color, Theme.bg)
            compare(tile.border.width, 1)
            compare(tile.border.color, Theme.border)
            const symbol = findChild(tile, "tileSymbol")
            fuzzyCompare(symbol.size, data.size * 0.42, 0.001)
            compare(symbol.color, Qt.color("red"))
        }

        function test_aChipOnWearsItsTone_data() {
            return [
                { tag: "text", tone: "text", fill: Theme.text },
                { tag: "accent", tone: "accent", fill: Theme.accent },
                { tag: "lilac", tone: "lilac", fill: Theme.lilac },
                { tag: "green", tone: "green", fill: Theme.green },
                { tag: "red", tone: "red", fill: Theme.red },
                { tag: "amber", tone: "amber", fill: Theme.amber },
            ]
        }
        function test_aChipOnWearsItsTone(data) {
            const chip = createTemporaryObject(chipView, top, { tone: data.tone, on: true })
            const fill = findChild(chip, "chipFill")
            compare(fill.color, data.fill)
            compare(fill.border.color, Qt.rgba(0, 0, 0, 0))
            compare(findChild(chip, "chipText").color, Qt.color("white"))
            compare(findChild(chip, "chipIcon").color, Qt.color("white"))
            compare(chip.font.weight, Font.Medium)
        }

        function test_aChipOffIsOutlinedAndAClickOnlyReports() {
            const chip = createTemporaryObject(chipView, top, { tone: "accent" })
            const fill = findChild(chip, "chipFill")
            compare(fill.color, Theme.bg)
            compare(fill.border.color, Theme.border)
            compare(findChild(chip, "chipText").color, Theme.text)
            compare(chip.font.weight, Font.Normal)
            // 11 in from each end, 5 above and below the one-line label.
            compare(chip.leftPadding, 11)
            compare(chip.rightPadding, 11)
            compare(chip.implicitHeight, chip.implicitContentHeight + 10)
            clicks.clear()
            clicks.target = chip
            mouseClick(chip)
            compare(clicks.count, 1)
            compare(chip.on, false)
        }

        function test_theHomeProjectsDrawTheKitsTile() {
            const strip = createTemporaryObject(projectsView, top, { projects: projectRows })
            const row = findChild(strip, "projectRow_Taxes")
            verify(row)
            const tile = findChild(row, "projectTile")
            compare(tile.size, 34)
            compare(tile.symbol, "doc.text")
        }
    }
}
