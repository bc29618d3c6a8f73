import QtQuick
import QtTest
import Brisel

// The payee disc shown as one picture looks as the disc drawn by two rounded rectangles (the
// gradient turned by 45 degrees, then the ring) did, for every gradient and the sizes the views use;
// discs of one look share their picture, and a logo of another kind shows no disc.
TestCase {
    id: test
    name: "PayLogoDisc"
    when: windowShown
    width: 200
    height: 100
    visible: true

    // The disc as two rectangles: what the picture must look like.
    Component {
        id: drawnDisc
        Item {
            id: disc
            property string name
            property real size: 16
            readonly property var look: Logos.payLogo(name)
            width: size
            height: size
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                rotation: -45
                gradient: Gradient {
                    GradientStop { position: 0; color: disc.look.discStart }
                    GradientStop { position: 1; color: disc.look.discEnd }
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(0, 0, 0, 0.06)
            }
        }
    }
    Component {
        id: payLogo
        PayLogo {}
    }

    // How far the two pictures of a disc `size` across are apart: the largest difference of a
    // channel (0 to 255) inside the disc's edge and outside it, and the mean over the edge itself,
    // where the two antialias the circle each in its own way.
    function difference(a, b, size) {
        let inside = 0
        let outside = 0
        let edge = 0
        let edgePixels = 0
        const r = size / 2
        for (let y = 0; y < a.height; ++y) {
            for (let x = 0; x < a.width; ++x) {
                const p = a.pixel(x, y)
                const q = b.pixel(x, y)
                const d = Math.max(Math.abs(p.r - q.r), Math.abs(p.g - q.g), Math.abs(p.b - q.b)) * 255
                const from = Math.hypot(x + 0.5 - r, y + 0.5 - r)
                if (from < r - 1.5) inside = Math.max(inside, d)
                else if (from > r + 1) outside = Math.max(outside, d)
                else { edge += d; ++edgePixels }
            }
        }
        return { inside: inside, outside: outside, edge: edge / edgePixels }
    }

    // The fill and what lies around the disc match; the edge (the ring and the antialiasing of the
    // circle) differs a little on average.
    function verifyAlike(a, b, size, tag) {
        const d = difference(a, b, size)
        verify(d.inside <= 3 && d.outside <= 3 && d.edge <= 16,
               tag + ": inside " + d.inside + ", outside " + d.outside + ", the edge on average " + d.edge)
    }

    function test_theDiscLooksAsTheDrawnDisc_data() {
        // One name for each of the six gradients (the hash of the name picks one).
        const names = ["Ana Lopez 1", "Ana Lopez 2", "Ana Lopez 3", "Ana Lopez 4", "Ana Lopez 5", "Ana Lopez 6"]
        let rows = []
        for (const size of [16, 30, 32])
            for (const name of names) rows.push({ tag: name + " at " + size, name: name, size: size })
        return rows
    }
    function test_theDiscLooksAsTheDrawnDisc(row) {
        const old = createTemporaryObject(drawnDisc, test, { name: row.name, size: row.size, x: 10, y: 10 })
        const now = createTemporaryObject(payLogo, test, { name: row.name, size: row.size, x: 100, y: 10 })
        compare(now.look.kind, "disc")
        waitForRendering(now)
        const a = grabImage(old)
        const b = grabImage(now)
        compare([b.width, b.height], [a.width, a.height])
        verifyAlike(a, b, row.size, row.tag)
    }

    // A logo reused for another payee (as a scrolled list does) shows that payee's disc, and one
    // grown to another size a picture of that size.
    function test_aReusedLogoShowsItsNewDisc() {
        const old = createTemporaryObject(drawnDisc, test, { name: "Ana Lopez 1", size: 16, x: 10, y: 10 })
        const now = createTemporaryObject(payLogo, test, { name: "Ana Lopez 1", size: 16, x: 100, y: 10 })
        waitForRendering(now)
        for (const step of [{ name: "Ana Lopez 4", size: 16 }, { name: "Mom", size: 16 }, { name: "Ana Lopez 2", size: 16 },
                            { name: "Ana Lopez 2", size: 32 }]) {
            now.name = step.name
            now.size = step.size
            if (!now.drawn) { waitForRendering(now); continue }
            old.name = step.name
            old.size = step.size
            waitForRendering(now)
            verifyAlike(grabImage(old), grabImage(now), step.size, step.name + " at " + step.size)
        }
    }

    function test_aLogoOfAnotherKindShowsNoDisc() {
        const tile = createTemporaryObject(payLogo, test, { name: "Landlord", size: 32 })
        compare(tile.look.kind, "symbol")
        verify(!tile.drawn)
        verify(findChild(tile, "logoSymbolTile") !== null)
        const disc = createTemporaryObject(payLogo, test, { name: "Ana Lopez 1", size: 32 })
        verify(disc.drawn)
        compare(findChild(disc, "logoSymbolTile"), null)
        // The same logo renamed to a symbol payee drops its disc for the tile, and back.
        disc.name = "Mom"
        verify(!disc.drawn)
        verify(findChild(disc, "logoSymbolTile") !== null)
        disc.name = "Ana Lopez 2"
        verify(disc.drawn)
        tryCompare(disc.children[0], "item", null)
    }
}
