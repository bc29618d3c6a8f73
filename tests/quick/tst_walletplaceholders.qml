import QtQuick
import QtTest
import Brisel

// The accounts and apps tabs: three account rows with a hairline under each, every button switched
// off (a click does nothing) with its reason for the pointer's tooltip.
TestCase {
    id: test
    name: "WalletPlaceholders"
    when: windowShown
    width: 900
    height: 400
    visible: true

    Component {
        id: views
        Row {
            property alias accounts: accounts
            property alias dapps: dapps
            AccountsList { id: accounts; width: 420 }
            DAppsList { id: dapps; width: 420 }
        }
    }

    SignalSpy { id: clicked; signalName: "clicked" }

    function controls(item, name) {
        let out = []
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.objectName === name) out.push(child)
            out = out.concat(controls(child, name))
        }
        return out
    }

    function test_theButtonsAreOffAndSayWhy() {
        const root = createTemporaryObject(views, test)
        const connects = controls(root.accounts, "connectAccount")
        compare(connects.length, 3)
        compare(controls(root.accounts, "accountRow").length, 3)
        for (const wrapper of connects) {
            compare(wrapper.reason, "Linking accounts isn't available yet")
            compare(wrapper.children[0].enabled, false)
            compare(wrapper.children[0].opacity, 0.7)
        }
        const app = controls(root.dapps, "connectDApp")[0]
        compare(app.reason, "Connecting apps is coming soon")
        const button = app.children[0].children[0]
        compare(button.enabled, false)
        clicked.target = button
        mouseClick(button)
        compare(clicked.count, 0)
        clicked.target = connects[0].children[0].children[0]
        mouseClick(connects[0])
        compare(clicked.count, 0)
    }
}
