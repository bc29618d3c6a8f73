import QtQuick
import QtTest
import Brisel

// The receive sheet: the picker only with two wallets, one address for every EVM network, the code
// read back by an independent decoder to the whole address on each family (the network's logo over
// its centre), Copy putting the whole address on the clipboard, and a wallet without a VESK account
// saying so with no code and nothing to copy.
TestCase {
    id: test
    name: "ReceiveSheet"
    when: windowShown
    width: 600
    height: 900
    visible: true

    readonly property string phrase: "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about"

    Component {
        id: sheetView
        Rectangle {
            property alias sheet: sheet
            property string walletID
            width: 600
            height: 900
            color: "white"
            ReceiveSheet { id: sheet; x: 20; y: 20; app: walletApp; title: "Deposit"; walletID: parent.walletID }
        }
    }

    function test_eachFamilyReadsBackAndVeskWithoutAnAccountSaysSo() {
        walletFixtures.reset()
        const first = walletFixtures.add(test.phrase, "Main")
        const view = createTemporaryObject(sheetView, test, { walletID: "NO-SUCH-WALLET" })
        const receive = view.sheet.receive
        compare(receive.walletID, first)  // the one wallet, whatever was asked
        compare(receive.picker, false)
        compare(receive.chainID, "base")
        const evm = receive.address
        compare(evm.length, 42)
        compare(findChild(view.sheet, "receiveAddress").text, evm.slice(0, 10) + "…" + evm.slice(34))
        receive.chainID = "ethereum"
        compare(receive.address, evm)

        walletFixtures.setVeskAccount(first, "main.vesk")
        for (const chain of ["base", "solana", "vesk"]) {
            receive.chainID = chain
            const code = findChild(view.sheet, "receiveCode")
            tryVerify(() => code.visible && code.opacity === 1 && code.scale === 1)
            wait(50)
            compare(walletFixtures.scanItem(code), receive.address, chain)
        }
        mouseClick(findChild(view.sheet, "copyAddress"))
        compare(Ui.clipboardText(), "main.vesk")

        walletFixtures.setVeskAccount(first, "")
        compare(receive.address, "")
        compare(findChild(view.sheet, "receiveCode").visible, false)
        compare(findChild(view.sheet, "copyAddress").visible, false)
        compare(findChild(view.sheet, "receiveMissing").text,
                "This wallet has no VESK account yet. Add it in Wallets (one approval with your wallet password).")
        walletFixtures.reset()
    }

    function test_twoWalletsOfferThePickerAndKeepTheNetwork() {
        walletFixtures.reset()
        walletFixtures.add(test.phrase, "Main")
        const second = walletFixtures.add("legal winner thank year wave sausage worth useful legal winner thank yellow", "Savings")
        const view = createTemporaryObject(sheetView, test, { walletID: second })
        const receive = view.sheet.receive
        compare(receive.walletID, second)
        compare(receive.picker, true)
        receive.chainID = "solana"
        const solana = receive.address
        receive.walletID = receive.walletOptions[0].id
        compare(receive.chainID, "solana")
        verify(receive.address !== solana)
        // The chosen wallet going leaves no address and chooses no other.
        walletFixtures.reset()
        compare(receive.address, "")
    }
}
