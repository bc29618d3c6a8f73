import QtQuick
import QtTest
import Brisel

// The markets card's style picker over the app's home settings, as the settings page binds it: it
// marks the stored look's tile, a click writes that tile's raw value (and the look follows), and a
// stored text that names no look marks no tile and draws holo.
Item {
    id: root
    width: 480
    height: 300

    Component {
        id: scene
        MarketStylePicker {
            width: 420
            styles: testApp.homeSettings.marketStyles
            selected: testApp.homeSettings.marketStyle
            onPicked: (raw) => testApp.homeSettings.marketStyle = raw
        }
    }

    TestCase {
        name: "MarketStylePicker"
        when: windowShown

        function marked(picker) {
            const out = []
            for (const style of testApp.homeSettings.marketStyles) {
                if (findChild(picker, "styleTile:" + style.raw).on) out.push(style.raw)
            }
            return out
        }

        function test_thePickerMarksItsTileAndWritesTheRawValue() {
            const settings = testApp.homeSettings
            const picker = createTemporaryObject(scene, root)
            compare(settings.marketStyle, "holo")
            compare(marked(picker), ["holo"])
            mouseClick(findChild(picker, "styleTile:moodBar"))
            compare(settings.marketStyle, "moodBar")
            compare(settings.marketLook, "moodBar")
            compare(marked(picker), ["moodBar"])
            compare(findChild(picker, "styleTile:moodBar").Accessible.selected, true)

            settings.marketStyle = "Holo"
            compare(marked(picker), [])
            compare(settings.marketLook, "holo")
            mouseClick(findChild(picker, "styleTile:holo"))
            compare(settings.marketStyle, "holo")
            compare(marked(picker), ["holo"])
        }
    }
}
