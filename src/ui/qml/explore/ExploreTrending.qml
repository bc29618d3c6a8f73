import QtQuick
import Brisel

// The Trending tab: the cards of the dapps whose TVL grew most over 7 days, with the source line, or
// the status row (loading, failed with Retry, or empty) while none qualifies.
Column {
    id: trending
    property ExploreState state: null
    property real least: 210

    width: parent ? parent.width : implicitWidth
    spacing: 10
    ExploreGrid {
        visible: trending.state && trending.state.trending.length > 0
        state: trending.state
        dapps: trending.state ? trending.state.trending : []
        least: trending.least
    }
    MarketSource {
        visible: trending.state && trending.state.trending.length > 0
        text: "Biggest 7-day TVL growth, from DefiLlama"
    }
    MarketStatus {
        objectName: "trendingStatus"
        visible: trending.state && trending.state.trending.length === 0
        width: parent.width
        kind: trending.state ? trending.state.trendingKind : "loading"
        text: trending.state ? trending.state.trendingText : ""
        retryable: true
        onRetry: trending.state.retry()
    }
}
