#include "txt_parser_service.h"

#include "utf16.h"
#include "white_space.h"

#include <QRegularExpression>

namespace {

// Which answer plain lines extend after an answer line: the question being built, or the
// completed one before it when the answer line followed a question start with nothing in it.
enum class AnswerTarget
{
    None,
    Current,
    LastParsed
};

// The patterns follow ECMAScript, where `\s` is Unicode white space: PCRE spells the class out,
// and `[0-9]` keeps digits ASCII. `.` is "anything but a line end"; lines are split at CR and LF
// only, so U+2028 and U+2029 are ordinary characters here: were they line ends, a question line
// holding one would silently merge into the previous answer.
// Every repeat is possessive: on a trimmed line this matches the same lines with the same
// captures, and a long line can never make the engine backtrack.
QString anyButLineEnd()
{
    return QStringLiteral("[^\\n\\r]");
}

QRegularExpression compile(const QString &pattern)
{
    QRegularExpression re(pattern);
    re.optimize();
    return re;
}

QStringView captured(QStringView line, const QRegularExpressionMatch &m, int group)
{
    return line.sliced(m.capturedStart(group), m.capturedLength(group));
}

void appendStemLine(QString &stem, QStringView line)
{
    if (!stem.isEmpty())
        stem += QLatin1Char('\n');
    stem += line;
}

void appendLine(std::optional<QString> &text, QStringView line)
{
    if (!text)
        text.emplace();
    *text += QLatin1Char('\n');
    *text += line;
}

void appendOptionLine(OptionMap &options, const QString &letter, QStringView line)
{
    QString text = options.value(letter);
    // Drop the map's share of the text so the append below grows it in place instead of copying
    // it: an option continued over many lines stays linear.
    options.insert(letter, QString());
    text += QLatin1Char('\n');
    text += line;
    options.insert(letter, text);
}

} // namespace

bool TxtParserService::isQuestionLine(QStringView line)
{
    return questionRe().match(WhiteSpace::trimView(line)).hasMatch();
}

bool TxtParserService::isOptionLine(QStringView line)
{
    return optionRe().match(WhiteSpace::trimView(line)).hasMatch();
}

bool TxtParserService::isAnswerLine(QStringView line)
{
    return answerRe().match(WhiteSpace::trimView(line)).hasMatch();
}

bool ParsedQuestion::isEmpty() const
{
    return WhiteSpace::isBlank(stem) && options.isEmpty();
}

const QRegularExpression &TxtParserService::answerRe()
{
    static const QRegularExpression re = compile(QStringLiteral("^%1*+答(?:案)?%1*+[：:]%1*+(%2++)\\z")
                                                     .arg(WhiteSpace::regexClass(), anyButLineEnd()));
    return re;
}

const QRegularExpression &TxtParserService::questionRe()
{
    static const QRegularExpression re = compile(
        QStringLiteral("^([0-9]+)[.、)）]%1*+(%2*+)\\z").arg(WhiteSpace::regexClass(), anyButLineEnd()));
    return re;
}

const QRegularExpression &TxtParserService::optionRe()
{
    static const QRegularExpression re = compile(
        QStringLiteral("^([A-D])[.、)）]%1*+(%2*+)\\z").arg(WhiteSpace::regexClass(), anyButLineEnd()));
    return re;
}

QList<ParsedQuestion> TxtParserService::parse(const QString &text)
{
    QList<ParsedQuestion> parsed;
    parse(QStringView(text), [&parsed](ParsedQuestion &&q) {
        parsed.append(std::move(q));
        return true;
    });
    return parsed;
}

void TxtParserService::parse(QStringView text, const std::function<bool(ParsedQuestion &&question)> &each)
{
    // The question finished last can still receive an answer (an answer line after an empty
    // question start) until another is finished: it is handed on only then.
    std::optional<ParsedQuestion> last;
    std::optional<ParsedQuestion> current;
    QString lastLetter;
    AnswerTarget answerTarget = AnswerTarget::None;
    bool stopped = false;

    const auto finishCurrent = [&] {
        if (!current || current->isEmpty())
            return;
        if (last && !stopped)
            stopped = !each(std::move(*last));
        last = std::move(*current);
        current.reset();
    };

    const auto handleLine = [&](QStringView rawLine) {
        const QStringView line = WhiteSpace::trimView(rawLine);
        if (line.isEmpty())
            return;

        QString sanitized;
        QStringView subject = line;
        if (Utf16::hasLoneSurrogate(line)) {
            sanitized = Utf16::withoutLoneSurrogates(line);
            subject = sanitized;
        }
        // A trimmed line starts with the pattern's first literal, so the first character decides
        // which pattern can match at all; most lines skip the engine.
        const char16_t first = line.front().unicode();

        if (first == u'答') {
            const QRegularExpressionMatch m = answerRe().match(subject);
            if (m.hasMatch()) {
                const QString answer = WhiteSpace::trimView(captured(line, m, 1)).toString();
                if (current && !current->isEmpty()) {
                    current->answer = answer;
                    answerTarget = AnswerTarget::Current;
                } else if (last && !last->answer) {
                    last->answer = answer;
                    answerTarget = AnswerTarget::LastParsed;
                }
                return;
            }
        }

        if (first >= u'0' && first <= u'9') {
            const QRegularExpressionMatch m = questionRe().match(subject);
            if (m.hasMatch()) {
                finishCurrent();
                current.emplace();
                current->stem = WhiteSpace::trimView(captured(line, m, 2)).toString();
                answerTarget = AnswerTarget::None;
                lastLetter.clear();
                return;
            }
        }

        if (current && first >= u'A' && first <= u'D') {
            const QRegularExpressionMatch m = optionRe().match(subject);
            if (m.hasMatch()) {
                lastLetter = captured(line, m, 1).toString();
                current->options.insert(lastLetter, WhiteSpace::trimView(captured(line, m, 2)).toString());
                answerTarget = AnswerTarget::None;
                return;
            }
        }

        if (answerTarget == AnswerTarget::Current)
            appendLine(current->answer, line);
        else if (answerTarget == AnswerTarget::LastParsed)
            appendLine(last->answer, line);
        else if (!current)
            current.emplace().stem = line.toString();
        else if (current->options.isEmpty() || lastLetter.isEmpty())
            appendStemLine(current->stem, line);
        else
            appendOptionLine(current->options, lastLetter, line);
    };

    // "\r\n", a lone "\r" and "\n" each end a line.
    const QStringView all(text);
    qsizetype start = 0;
    for (qsizetype i = 0; i < all.size() && !stopped; ++i) {
        const QChar c = all[i];
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        handleLine(all.sliced(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < all.size() && all[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (stopped)
        return;
    handleLine(all.sliced(start));

    finishCurrent();
    if (last && !stopped)
        each(std::move(*last));
}

std::optional<QString> TxtParserService::normalizeChoiceAnswer(const QString &text)
{
    const QStringView trimmed = WhiteSpace::trimView(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const QChar c : trimmed) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'D') || (u >= u'a' && u <= u'd'))
            return QString(c.toUpper());
    }
    return trimmed.toString();
}
