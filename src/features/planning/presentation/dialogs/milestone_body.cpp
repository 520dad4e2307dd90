/*
 * Writes the text of a milestone issue from the dialog's fields, in a fixed order: description,
 * dates, owner, the Must and Stretch sections, then the link markers. Typed text first passes
 * through the normalizing functions, which reduce it to one line and break up comment openers, so
 * it cannot pose as another field or as a marker. Optional fields without a value get no line,
 * whereas both section headings are written even when their lists are empty.
 */
#include "features/planning/presentation/dialogs/milestone_body.h"

#include <QLocale>
#include <QStringList>

namespace kestrune {

namespace {

// Trimmed lines, empty ones left out, joined by single spaces.
QString joinedLines(const QString& text)
{
    // Each kind of line break becomes a line feed, so one split handles them all: " a \r\n\r\n b "
    // gives "a b". Spaces inside a line are kept.
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QChar breakChar : {QChar(u'\r'), QChar(u'\v'), QChar(u'\f'), QChar(0x2028), QChar(0x2029)})
        unified.replace(breakChar, QLatin1Char('\n'));
    QStringList parts;
    for (const QString& line : unified.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            parts.append(trimmed);
    }
    return parts.join(QLatin1Char(' '));
}

// The parser looks for link markers anywhere in the body: typed text must not open a comment.
QString withoutCommentOpeners(QString text)
{
    return text.replace(QStringLiteral("<!--"), QStringLiteral("<! --"));
}

void appendSection(QString& body, const QList<SelectedIssue>& issues, const QString& placeholder)
{
    if (issues.isEmpty()) {
        // The placeholder is itself an HTML comment, so GitHub does not show it in the rendered
        // issue.
        body += placeholder + QLatin1Char('\n');
        return;
    }
    for (const SelectedIssue& issue : issues)
        body += issue.toMarkdown() + QLatin1Char('\n');
}

// A date the body cannot hold (see formatDateForBody) gets no line: the parser would refuse the
// whole milestone for it.
void appendDate(QString& body, const QString& prefix, const std::optional<QDate>& date)
{
    if (!date)
        return;
    const QString text = formatDateForBody(*date);
    if (!text.isEmpty())
        body += prefix + text + QLatin1Char('\n');
}

}  // namespace

QString normalizedOwner(const QString& typed)
{
    // Trimming comes first so that an "@" behind blanks is found, and again after the cut for
    // blanks that followed it: " @@ team-a " becomes "team-a". A lone "@" leaves nothing, and the
    // body then has no owner line.
    QString owner = joinedLines(typed);
    qsizetype at = 0;
    while (at < owner.size() && owner.at(at) == u'@')
        ++at;
    return withoutCommentOpeners(owner.sliced(at).trimmed());
}

QString normalizedDescription(const QString& typed)
{
    return withoutCommentOpeners(joinedLines(typed));
}

QString buildMilestoneBody(const MilestoneBodyFields& fields)
{
    QString body;
    // Text taken as it is skips the joining of lines, so a line feed in it would end the field
    // early and turn the rest into lines of their own.
    const QString description = fields.descriptionAsIs ? fields.description : normalizedDescription(fields.description);
    if (!description.isEmpty())
        body += QStringLiteral("Description: ") + description + QLatin1Char('\n');
    appendDate(body, QStringLiteral("Start: "), fields.startDate);
    appendDate(body, QStringLiteral("Commit: "), fields.commitDate);
    appendDate(body, QStringLiteral("Target: "), fields.targetDate);
    const QString owner = normalizedOwner(fields.owner);
    if (!owner.isEmpty())
        body += QStringLiteral("Owner: @") + owner + QLatin1Char('\n');
    // The leading line feed makes a blank line before the heading; with no fields above, the body
    // starts with that blank line.
    body += QStringLiteral("\n## Must\n");
    appendSection(body, fields.must, QStringLiteral("<!-- Add must-have issues here in format: owner/repo#123 -->"));
    body += QStringLiteral("\n## Stretch\n");
    appendSection(body, fields.stretch,
                  QStringLiteral("<!-- Add stretch goal issues here in format: owner/repo#123 -->"));
    // One blank line sets the markers apart from the Stretch section, whether one or both follow.
    if (fields.pbFeatureId || fields.pbParentId)
        body += QLatin1Char('\n');
    if (fields.pbFeatureId)
        body += QStringLiteral("<!-- kestrune:pb_feature_id:") + *fields.pbFeatureId + QStringLiteral(" -->\n");
    if (fields.pbParentId)
        body += QStringLiteral("<!-- kestrune:pb_parent_id:") + *fields.pbParentId + QStringLiteral(" -->\n");
    return body;
}

QString formatDate(const QDate& date)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, QStringLiteral("MMM d, yyyy"));
}

QString formatDateForBody(const QDate& date)
{
    // Four digits always: QDate's "yyyy" would write fewer for early years, a fifth for year
    // 10000 and a sign before 1 BC.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return {};
    // Zero-padded to fixed widths: 5 March of the year 987 gives "0987-03-05".
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

}  // namespace kestrune
