/*
 * Turns an answer into the hidden and shown tokens of blank mode. blankTokensFor splits the answer
 * into paragraphs with paragraphsOf and runs genBlankTokens on each with one shared SeededRandom,
 * so the same answer, level and seed always give the same blanks. genBlankTokens first marks each
 * UTF-16 unit hidden or shown by hint level, then merges runs of equal marks into tokens. The key
 * helpers build strings that all start with "{index}-", so questionKeyPrefix matches both kinds of
 * key of one question.
 */
#include "blank_generator.h"

#include "text_matcher.h"

#include <algorithm>
#include <vector>

quint64 SeededRandom::nextU64()
{
    // Each call moves the state on by a fixed step and mixes the result, so a given seed always
    // yields the same sequence.
    quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double SeededRandom::nextDouble()
{
    // Keeps the top 53 bits and scales them by 2^-53, so the result is k / 2^53 with k below 2^53
    // and never reaches 1.0.
    return double(nextU64() >> 11) * 0x1.0p-53;
}

int BlankGenerator::normalizedHintLevel(int level)
{
    // A level of 7 or -1 becomes 2.
    return level >= MinHintLevel && level <= MaxHintLevel ? level : DefaultHintLevel;
}

bool BlankGenerator::isBlankPunctuation(QChar ch)
{
    // Full-width and ASCII forms are both listed; spaces, quotes and brackets are not, so they
    // count as clause content and can be hidden.
    switch (ch.unicode()) {
    case u'，':
    case u'。':
    case u'、':
    case u'；':
    case u'：':
    case u'！':
    case u'？':
    case u'…':
    case u'—':
    case u',':
    case u'.':
    case u';':
    case u':':
    case u'!':
    case u'?':
        return true;
    default:
        return false;
    }
}

qint64 BlankGenerator::hideTarget(qint64 total, int hintLevel)
{
    switch (hintLevel) {
    case 2:
        // Adding 5 before dividing by 10 rounds halves up: total 5 gives (35 + 5) / 10 = 4, and at
        // level 3 (15 + 5) / 10 = 2.
        return (total * 7 + 5) / 10;
    case 3:
        return (total * 3 + 5) / 10;
    default:
        return total;
    }
}

QList<BlankChunk> BlankGenerator::collectChunks(const QString &paragraph)
{
    QList<BlankChunk> chunks;
    const qsizetype n = paragraph.size();
    qsizetype i = 0;
    while (i < n) {
        // Runs of punctuation are skipped, so leading, trailing or repeated marks never make an
        // empty clause: "甲，，乙。" gives {0,1} and {3,1}; a paragraph of only punctuation gives no
        // clauses.
        if (isBlankPunctuation(paragraph[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && !isBlankPunctuation(paragraph[i]))
            ++i;
        chunks.append({ start, i - start });
    }
    return chunks;
}

BlankParagraph BlankGenerator::genBlankTokens(const QString &paragraph, int hintLevel, SeededRandom &random)
{
    const qsizetype n = paragraph.size();
    // An empty paragraph yields no tokens at all rather than one empty token.
    if (n == 0)
        return {};
    std::vector<char> hidden(size_t(n), 0);
    // Punctuation after `from` stays shown, so the hidden part breaks into several tokens around
    // it.
    const auto hideFrom = [&](qsizetype from) {
        for (qsizetype i = from; i < n; ++i)
            hidden[size_t(i)] = !isBlankPunctuation(paragraph[i]);
    };

    switch (normalizedHintLevel(hintLevel)) {
    case 0:
        hideFrom(0);
        break;
    case 1: {
        qsizetype end = 0;
        // Only these sentence marks end the first sentence; commas and colons do not. "甲乙。丙，丁"
        // stops at 2 and hides from 3, so 丙 and 丁 are hidden and "，" stays shown.
        while (end < n && !QStringView(u"。；！？!?").contains(paragraph[end]))
            ++end;
        if (end < n) {
            hideFrom(end + 1);
            break;
        }
        // Without a sentence mark the first clause is the hint: hiding everything would make this
        // level look exactly like 全遮. A single clause is still hidden whole.
        const QList<BlankChunk> chunks = collectChunks(paragraph);
        // The first clause's start plus its length is where it ends: "甲，乙" gives clauses {0,1} and
        // {2,1}, so hiding starts at 1 and only 乙 is hidden.
        hideFrom(chunks.size() > 1 ? chunks.first().start + chunks.first().length : 0);
        break;
    }
    case 4:
        // Punctuation is never marked here, and a one-character clause stays fully visible.
        for (const BlankChunk &c : collectChunks(paragraph)) {
            // The first character stays visible; a surrogate pair is one character and is not cut.
            qsizetype shown = 1;
            if (c.length > 1 && paragraph[c.start].isHighSurrogate()
                && paragraph[c.start + 1].isLowSurrogate())
                shown = 2;
            for (qsizetype i = c.start + shown; i < c.start + c.length; ++i)
                hidden[size_t(i)] = 1;
        }
        break;
    default: {
        const QList<BlankChunk> chunks = collectChunks(paragraph);
        struct Ranked
        {
            qsizetype chunk;
            qsizetype length;
            double draw;
        };
        std::vector<Ranked> order;
        order.reserve(size_t(chunks.size()));
        qint64 total = 0;
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            // One draw is taken per clause in clause order, whatever the target, so the generator
            // advances the same way for every paragraph of equal clause count.
            order.push_back({ i, chunks[i].length, random.nextDouble() });
            total += chunks[i].length;
        }
        // Longer clauses are hidden first; equally long ones are ordered by their random draw,
        // which is the only place the seed changes the result.
        std::stable_sort(order.begin(), order.end(), [](const Ranked &a, const Ranked &b) {
            return a.length != b.length ? a.length > b.length : a.draw < b.draw;
        });
        // Whole clauses are hidden until the count reaches the target, so it can overshoot:
        // lengths 4, 3, 2 (total 9) at level 2 give target (63 + 5) / 10 = 6, and hiding 4 then 3
        // stops at 7.
        const qint64 target = hideTarget(total, normalizedHintLevel(hintLevel));
        qint64 count = 0;
        for (const Ranked &r : order) {
            // A target of 0 hides nothing: level 3 with a single character gives (3 + 5) / 10 = 0.
            if (count >= target)
                break;
            const BlankChunk &c = chunks[r.chunk];
            std::fill_n(hidden.begin() + c.start, c.length, char(1));
            count += c.length;
        }
        break;
    }
    }

    BlankParagraph tokens;
    qsizetype start = 0;
    // Because n is above 0, hidden[start] is always valid; the i == n case flushes the last run,
    // so the tokens put back together give the paragraph.
    for (qsizetype i = 1; i <= n; ++i) {
        if (i == n || hidden[size_t(i)] != hidden[size_t(start)]) {
            tokens.append({ paragraph.sliced(start, i - start), bool(hidden[size_t(start)]) });
            start = i;
        }
    }
    return tokens;
}

QStringList BlankGenerator::paragraphsOf(const QString &correctAnswer)
{
    QStringList out;
    const QString split = TextMatcher::splitParagraphs(correctAnswer);
    for (const QStringView raw : QStringView(split).split(QLatin1Char('\n'))) {
        const QStringView line = TextMatcher::trimmed(raw);
        if (!line.isEmpty())
            out.append(line.toString());
    }
    return out;
}

quint64 BlankGenerator::blankSeed(qint64 nowMs, int index, int shuffleCount)
{
    // Unsigned arithmetic wraps instead of overflowing, and a negative time converts modulo 2^64.
    return quint64(nowMs) + quint64(qint64(index) * 977) + quint64(qint64(shuffleCount) * 31);
}

QList<BlankParagraph> BlankGenerator::blankTokensFor(const QString &correctAnswer, int hintLevel,
                                                     quint64 seed)
{
    // One generator for all paragraphs means the draws of a later paragraph depend on how many
    // clauses the earlier ones had.
    SeededRandom random(seed);
    QList<BlankParagraph> out;
    for (const QString &paragraph : paragraphsOf(correctAnswer))
        out.append(genBlankTokens(paragraph, hintLevel, random));
    return out;
}

QString BlankGenerator::cacheKey(int index, int hintLevel, int shuffleCount)
{
    // The hint level is part of this key, so changing the level never reuses blanks cached for
    // another level.
    return QStringLiteral("%1-%2-%3")
        .arg(QString::number(index), QString::number(hintLevel), QString::number(shuffleCount));
}

QString BlankGenerator::blankKey(int index, int paragraph, int token, int shuffleCount)
{
    return QStringLiteral("%1-%2-%3-%4")
        .arg(QString::number(index), QString::number(paragraph), QString::number(token),
             QString::number(shuffleCount));
}

QString BlankGenerator::questionKeyPrefix(int index)
{
    // The trailing dash keeps index 1 from matching keys of index 12, which start "12-".
    return QStringLiteral("%1-").arg(index);
}
