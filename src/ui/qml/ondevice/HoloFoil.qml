import QtQuick
import Brisel

// The glittering rainbow foil, colour-dodged over the surface it lies on. That surface is drawn here
// too (a diagonal gradient of base0, base1, base2, or one colour), since a blend needs what lies
// beneath; the whole is cut to a rounded rectangle of `radius`. Each foil wanders on its own drift,
// drawn once when it is made. It takes no clicks.
HoloFoilPaint {
    id: foil
    readonly property var drift: Holo.drift()
    centre: Holo.foilCentre(drift, clock.t)

    HoloClock { id: clock }
}
