#pragma once
// The two hidden HTML comments in a milestone's GitHub issue body that tie the milestone to its
// Productboard sub-feature and parent feature: their exact texts, the patterns that recognise
// them, and the body with a new pair written in.

#include <QRegularExpression>
#include <QString>

namespace kestrune {

class ProductboardIssueMarkers {
public:
    // "<!-- kestrune:pb_feature_id:<id> -->"
    static QString featureMarker(const QString& subFeatureId);
    // "<!-- kestrune:pb_parent_id:<id> -->"
    static QString parentMarker(const QString& parentFeatureId);
    // Blanks allowed after "<!--" and before "-->"; the id runs to the first blank or ">".
    static const QRegularExpression& featureMarkerPattern();
    static const QRegularExpression& parentMarkerPattern();

    // `body` with the markers of `subFeatureId` and `parentFeatureId`: without a sub-feature
    // marker the pair is appended after two line breaks (a parent marker already there stays);
    // otherwise every marker is replaced by the new one, and a missing parent marker goes on the
    // line right after the first sub-feature marker.
    static QString withMarkers(const QString& body, const QString& subFeatureId, const QString& parentFeatureId);
};

}  // namespace kestrune
