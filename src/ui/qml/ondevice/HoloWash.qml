import QtQuick
import Brisel

// The pastel backdrop: a radial gradient through the five pastels at 60% over white, its centre
// sliding along the diagonal and back every 18 seconds. It takes no clicks.
HoloWashPaint {
    centre: Holo.washCentre(clock.t)

    HoloClock { id: clock }
}
