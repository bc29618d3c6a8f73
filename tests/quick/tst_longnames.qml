import QtQuick
import QtTest
import Brisel

// Names of any length in rows and headers: each stays on one line, cut short with an ellipsis, and
// ends inside its row.
TestCase {
    id: test
    name: "LongNames"
    when: windowShown
    width: 420
    height: 400
    visible: true

    readonly property string longName: "Everyday spending for the house, the car and the children's school, "
                                       + "kept apart from the savings since the spring"
    // What a record from before names were bounded at typing may hold.
    readonly property string hugeName: longName.repeat(90).slice(0, 10000)
    property string shownName: longName

    Component {
        id: walletRow
        WalletRow {
            width: 360
            walletID: "w1"
            name: test.shownName
            shortAddress: "0xa11c…0001"
            total: "$9,000"
            phraseTitle: "Back up recovery phrase"
        }
    }
    Component {
        id: fileRow
        FileRow { width: 360; name: test.shownName + ".md"; details: "Markdown, 2 KB"; when: "Today" }
    }
    Component {
        id: projectTile
        ProjectTile { width: 260; name: test.shownName; desc: test.shownName; chats: "3 chats" }
    }
    Component {
        id: scheduleRow
        PayScheduleRow { width: 360; payee: test.shownName; detail: "Rent, monthly"; amountText: "1,200 USDC"; whenText: "In 3 days" }
    }
    Component {
        id: payeeRow
        PayPayeeRow { width: 360; name: test.shownName; addr: "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed" }
    }
    Component {
        id: sitesRow
        Item {
            width: 360
            height: 200
            property alias row: sites
            ListModel {
                id: siteList
                ListElement { url: "https://example.org"; name: "A saved site whose page title runs on and on past any chip"; logoKey: ""; logoRemote: "" }
            }
            SavedSitesRow { id: sites; width: 360; sites: siteList }
        }
    }

    function textsShowing(item, text) {
        let found = []
        if (item.text === text && item.elide !== undefined) found.push(item)
        for (let i = 0; i < item.children.length; ++i) found = found.concat(textsShowing(item.children[i], text))
        return found
    }

    function test_aLongNameStaysOnItsLineInsideItsRow_data() {
        const rows = []
        for (const name of [longName, hugeName]) {
            const size = name === longName ? "long" : "10,000 characters"
            rows.push({ tag: "wallet row, " + size, component: walletRow, name: name, text: name },
                      { tag: "file row, " + size, component: fileRow, name: name, text: name + ".md" },
                      { tag: "project tile, " + size, component: projectTile, name: name, text: name },
                      { tag: "scheduled payment, " + size, component: scheduleRow, name: name, text: name },
                      { tag: "payee, " + size, component: payeeRow, name: name, text: name })
        }
        rows.push({ tag: "saved site", component: sitesRow, name: longName, text: "A saved site whose page title runs on and on past any chip" })
        return rows
    }
    function test_aLongNameStaysOnItsLineInsideItsRow(data) {
        shownName = data.name
        const row = createTemporaryObject(data.component, test)
        verify(row)
        waitForRendering(row)
        const texts = textsShowing(row, data.text)
        verify(texts.length > 0, "the name is shown")
        for (const label of texts) {
            verify(label.truncated, "cut short")
            compare(label.lineCount, 1)
            verify(label.mapToItem(row, label.width, 0).x <= row.width + 0.5, "inside the row")
        }
    }
}
