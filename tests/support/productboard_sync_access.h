#pragma once
// The Productboard sync service's private steps, for the tests: the description's parts and the
// keychain key under which a workspace's token is kept.

#include "features/productboard/data/productboard_sync_service.h"

namespace kestrune {

class ProductboardSyncServiceTestAccess {
public:
    static QString buildDescription(const MilestoneEntity& milestone, const QList<ContributorInfo>& contributors,
                                    const std::optional<QDateTime>& actualStart)
    {
        return ProductboardSyncService::_buildDescription(milestone, contributors, actualStart);
    }
    static QString writeIssueHtml(const IssueReferenceEntity& reference)
    {
        return ProductboardSyncService::_writeIssueHtml(reference);
    }
    static QString escapeHtml(const QString& text) { return ProductboardSyncService::_escapeHtml(text); }
    static QString formatDate(const QDateTime& date) { return ProductboardSyncService::_formatDate(date); }
    static QString tokenKey(const QString& workspaceId) { return ProductboardSyncService::_tokenKey(workspaceId); }
};

}  // namespace kestrune
