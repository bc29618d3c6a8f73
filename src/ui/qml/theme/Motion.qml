pragma Singleton
import QtQuick

// The one place where a spring of (response, damping) becomes a Qt easing: a critically damped
// spring settles like an ease-out of its response time; a bouncier one overshoots a little.
QtObject {
    function duration(response) { return Math.round(response * 1000) }
    function easing(damping) { return damping >= 0.85 ? Easing.OutCubic : Easing.OutBack }
    function overshoot(damping) { return damping >= 0.85 ? 0 : (1 - damping) * 3 }
}
