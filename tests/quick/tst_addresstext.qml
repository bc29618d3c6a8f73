import QtQuick
import QtTest
import Brisel

// The address view: an address shows short until tapped and whole after, and short again on the
// next tap; a text that is not an address shows unchanged and ignores taps. And the trade palette.
Item {
    id: root
    width: 400
    height: 300

    TestCase {
        name: "AddressText"
        when: windowShown

        readonly property string evm: "0x9858EfFD232B4033E47d90003D41EC34EcaEda94"

        Component {
            id: view
            AddressText { x: 10; y: 10; width: 300 }
        }

        function test_anAddressShowsShortUntilTapped() {
            const a = createTemporaryObject(view, root, { value: evm })
            verify(a.address)
            compare(a.shownText, evm.slice(0, 10) + "\u2026" + evm.slice(-8))
            mouseClick(a)
            compare(a.full, true)
            compare(a.shownText, evm)
            mouseClick(a)
            compare(a.full, false)
            compare(a.shownText.length, 19)
            compare(a.Accessible.name, evm)
            compare(a.Accessible.description, "Tap to show in full")
        }

        function test_otherTextIsShownAsItIsAndIgnoresTaps() {
            const t = createTemporaryObject(view, root, { value: "Savings on Base" })
            verify(!t.address)
            compare(t.shownText, "Savings on Base")
            mouseClick(t)
            compare(t.full, false)
            compare(t.shownText, "Savings on Base")
            // A trailing line break makes even an address plain text.
            const n = createTemporaryObject(view, root, { value: evm + "\n" })
            verify(!n.address)
        }

        function test_shortAddressesShowWhole() {
            const s = createTemporaryObject(view, root, { value: "0x9858EfFD232B4033E47d" })
            compare(s.shownText, "0x9858EfFD232B4033E47d")
            compare(AddressLook.shortAddr(evm), "0x9858\u2026da94")
        }

        function test_tradePalette() {
            compare(TradeColor.greenSoft, Qt.color("#F0FAF3"))
            compare(TradeColor.redSoft, Qt.color("#FDF2F2"))
            compare(TradeColor.amberSoft, Qt.color("#FEF9EC"))
            compare(TradeColor.accentSoft, Qt.color("#F4F0FA"))
            compare(TradeColor.support, Qt.color("#2563EB"))
            compare(TradeColor.resistance, Qt.color("#7C3AED"))
        }
    }
}
