import QtQuick
import QtMultimedia
import Brisel

// A film that plays muted in an endless loop, filling its frame. Without the film the still of the
// same name fills the frame instead, and without either a picture symbol stands in; so does the
// still when the film can't be played (the media framework's decoders aren't installed). It pauses on
// its frame while its window is inactive or left alone, so an idle welcome draws nothing.
Item {
    id: video
    property string name
    property string film: Logos.filmSource(name)
    property string still: Logos.stillSource(name)
    // The player found no way to play the film.
    property bool filmFailed: false
    readonly property string showing: film !== "" ? "film" : still !== "" ? "still" : "symbol"
    readonly property bool playing: gate.live
    LoopGate { id: gate }
    // The player starts once the window has drawn its first frame (the still stands in until then):
    // loading the media framework first would hold that frame back, most on a first launch. It
    // starts from the event loop, not inside the swap's own signal, so that nothing else waiting
    // for the frame waits for the media framework too.
    readonly property bool started: framed.passed
    FirstFrameGate { id: framed }

    Loader {
        anchors.fill: parent
        active: video.showing === "film" && video.started && !video.filmFailed
        sourceComponent: Item {
            id: screen
            // Qt Quick's software renderer draws no VideoOutput: under it the frames are painted.
            readonly property bool painted: GraphicsInfo.api === GraphicsInfo.Software
            MediaPlayer {
                id: player
                source: video.film
                loops: MediaPlayer.Infinite
                videoOutput: screen.painted ? frames : output
                Component.onCompleted: if (video.playing) play()
                onErrorOccurred: video.filmFailed = true
                onMediaStatusChanged: if (mediaStatus === MediaPlayer.InvalidMedia) video.filmFailed = true
            }
            Connections {
                target: video
                function onPlayingChanged() { if (video.playing) player.play(); else player.pause() }
            }
            VideoOutput {
                id: output
                visible: !screen.painted
                anchors.fill: parent
                fillMode: VideoOutput.PreserveAspectCrop
            }
            FilmFrame {
                id: frames
                visible: screen.painted
                anchors.fill: parent
            }
        }
    }
    Image {
        objectName: "filmStill"
        anchors.fill: parent
        visible: video.showing === "still" || (video.showing === "film" && (!video.started || video.filmFailed))
        source: visible ? video.still : ""
        fillMode: Image.PreserveAspectCrop
        asynchronous: false
    }
    Icon {
        anchors.fill: parent
        visible: video.showing === "symbol"
        name: "photo"
        size: Math.min(video.width, video.height)
        color: Qt.rgba(1, 1, 1, 0.35)
    }
}
