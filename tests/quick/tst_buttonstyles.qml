import QtQuick
import QtTest
import Brisel

// The chat's shared button styles: what a press, a disabled container and the pointer do to them.
// The scenes hang under a visible root: a TestCase item itself is not visible and takes no input.
Item {
    id: root
    width: 400
    height: 300

    TestCase {
        id: test
        name: "ButtonStyles"
        when: windowShown

        Component {
            id: scene
            Item {
                width: 400
                height: 300
                property alias black: black
                property alias disabledBox: disabledBox
                property alias tool: tool
                property alias row: row
                property alias lifted: lifted
                property alias lift: lift
                property alias neighbour: neighbour
                BlackButton { id: black; x: 10; y: 10; text: "Go" }
                Item {
                    id: disabledBox
                    x: 200; y: 10
                    enabled: false
                    width: inner.implicitWidth; height: inner.implicitHeight
                    property alias button: inner
                    BlackButton { id: inner; text: "Off" }
                }
                ToolStyle {
                    id: tool
                    x: 10; y: 80
                    contentItem: Item { implicitWidth: 30; implicitHeight: 30 }
                }
                MenuRowStyle {
                    id: row
                    x: 100; y: 80; width: 200
                    contentItem: Item { implicitWidth: 200; implicitHeight: 38 }
                }
                Row {
                    x: 10; y: 200
                    spacing: 0
                    Text { id: lifted; text: "Crumb"; font.pointSize: Theme.pt(12.5); HoverLift { id: lift; radius: 8 } }
                    Text { id: neighbour; text: "Next"; font.pointSize: Theme.pt(12.5) }
                }
            }
        }

        function test_pressingTheBlackButtonDimsAndShrinksIt() {
            const s = createTemporaryObject(scene, root)
            compare(s.black.background.color, Theme.text)
            mousePress(s.black)
            tryCompare(s.black, "scale", 0.97)
            tryCompare(s.black.background, "opacity", 0.8)
            mouseRelease(s.black)
            tryCompare(s.black, "scale", 1)
            tryCompare(s.black.background, "opacity", 1)
        }

        function test_aBlackButtonInADisabledContainerUsesTheDisabledColours() {
            const s = createTemporaryObject(scene, root)
            const button = s.disabledBox.button
            verify(!button.enabled)
            compare(button.background.color, Theme.disabledFill)
            compare(button.labelColor, Theme.disabledText)
            compare(s.black.labelColor, Qt.color("white"))
        }

        function test_aPressShrinksAToolButtonButOnlyColoursAMenuRow_data() {
            return [{ tag: "tool", name: "tool", pressedScale: 0.94 },
                    { tag: "menu row", name: "row", pressedScale: 1 }]
        }
        function test_aPressShrinksAToolButtonButOnlyColoursAMenuRow(data) {
            const s = createTemporaryObject(scene, root)
            const button = s[data.name]
            mouseMove(s, 390, 290)
            tryCompare(button.background, "hover", false)
            mousePress(button)
            tryCompare(button, "scale", data.pressedScale)
            compare(button.background.children[0].color, Theme.hover)
            mouseRelease(button)
            tryCompare(button, "scale", 1)
        }

        function test_theHoverLiftShowsWithoutMovingTheContent() {
            const s = createTemporaryObject(scene, root)
            const before = s.neighbour.x
            mouseMove(s, 390, 290)
            tryCompare(s.lift, "hover", false)
            mouseMove(s.lifted, 4, 4)
            tryCompare(s.lift, "hover", true)
            compare(s.lift.width, s.lifted.width + 12)
            compare(s.lift.height, s.lifted.height + 6)
            compare(s.neighbour.x, before)
            mouseMove(s, 390, 290)
            tryCompare(s.lift, "hover", false)
        }
    }
}
