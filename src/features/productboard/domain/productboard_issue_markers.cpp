/*
 * Builds the two hidden marker comments and gives back an issue body that carries the current
 * pair. withMarkers tests the body for a sub-feature marker and takes one of two paths: it appends
 * a fresh pair, or it swaps the old markers through replacedByText and adds the parent marker
 * where the body had none. The input body is left as it was.
 */
#include "features/productboard/domain/productboard_issue_markers.h"

namespace kestrune {

namespace {

// Every match replaced by `replacement` as it stands: QString::replace with a pattern would read
// "\1" in an id as a back-reference.
QString replacedByText(const QString& text, const QRegularExpression& pattern, const QString& replacement)
{
    QString result;
    // `from` is the end of the last match. Each pass copies the text between two matches and then
    // the replacement: with X matched and Y put in, "aXbX" becomes "a" + "Y" + "b" + "Y".
    qsizetype from = 0;
    QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += QStringView(text).mid(from, match.capturedStart() - from);
        result += replacement;
        from = match.capturedEnd();
    }
    // The tail after the last match. Without a match `from` is still 0, so the whole text is
    // copied.
    result += QStringView(text).mid(from);
    return result;
}

}  // namespace

QString ProductboardIssueMarkers::featureMarker(const QString& subFeatureId)
{
    return QStringLiteral("<!-- kestrune:pb_feature_id:") + subFeatureId + QStringLiteral(" -->");
}

QString ProductboardIssueMarkers::parentMarker(const QString& parentFeatureId)
{
    return QStringLiteral("<!-- kestrune:pb_parent_id:") + parentFeatureId + QStringLiteral(" -->");
}

const QRegularExpression& ProductboardIssueMarkers::featureMarkerPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(<!--\s*kestrune:pb_feature_id:[^\s>]+\s*-->)"));
    return pattern;
}

const QRegularExpression& ProductboardIssueMarkers::parentMarkerPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(<!--\s*kestrune:pb_parent_id:[^\s>]+\s*-->)"));
    return pattern;
}

QString ProductboardIssueMarkers::withMarkers(const QString& body, const QString& subFeatureId,
                                              const QString& parentFeatureId)
{
    const QString feature = featureMarker(subFeatureId);
    const QString parent = parentMarker(parentFeatureId);
    if (!featureMarkerPattern().match(body).hasMatch())
        return body + QStringLiteral("\n\n") + feature + QLatin1Char('\n') + parent;

    const bool hadParent = parentMarkerPattern().match(body).hasMatch();
    QString result = replacedByText(body, featureMarkerPattern(), feature);
    result = replacedByText(result, parentMarkerPattern(), parent);
    if (!hadParent) {
        // The exact text can be searched for here because the replacement above has just written
        // it, whatever blanks the old marker had.
        const qsizetype at = result.indexOf(feature);
        if (at >= 0)
            result.insert(at + feature.size(), QLatin1Char('\n') + parent);
    }
    return result;
}

}  // namespace kestrune
