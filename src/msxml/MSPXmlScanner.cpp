/*
 * Cuts a UTF-8 XML text into tokens that point into the caller's buffer, and turns them into
 * strings only on request. It accepts a limited form of XML and reports a fault for the rest, such
 * as prefixed names or a document type. wellFormed() is meant to run first: it checks the whole
 * text through next() and then rewinds. The reading methods use the same next() and lean on that
 * check, so they neither compare tag names nor report faults separately from an ordinary end.
 * Decoded short strings are kept in a cache shared with scanners made by again().
 */
#include "MSPXmlScanner.h"

#include "platform/ReadProgress.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <string>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool startsWith(const char *p, const char *end, std::string_view prefix)
{
    // The length is compared first so that memcmp does not read past the end. p must not lie
    // beyond end, because a negative distance would become a huge unsigned size.
    return size_t(end - p) >= prefix.size() && std::memcmp(p, prefix.data(), prefix.size()) == 0;
}

const char *find(const char *p, const char *end, std::string_view what)
{
    const std::string_view rest(p, size_t(end - p));
    const size_t at = rest.find(what);
    return at == std::string_view::npos ? nullptr : p + at;
}

// Names of ASCII letters, digits and "_.-" only: a prefix or another script is left to the general reader.
const char *nameEnd(const char *p, const char *end)
{
    // A digit, point or hyphen may follow but not open a name, so "1a" is refused.
    if (p >= end || !((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || *p == '_'))
        return nullptr;
    ++p;
    while (p < end
           && ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') || *p == '_' || *p == '.'
               || *p == '-'))
        ++p;
    // Stopping at a colon or a non-ASCII byte refuses the whole name; returning the part before it
    // would pass off "a:b" as "a". The cast is needed because char may be signed, and such bytes
    // would then compare as negative.
    if (p < end && (*p == ':' || static_cast<unsigned char>(*p) >= 0x80))
        return nullptr;
    return p;
}

bool isXmlCharacter(char32_t c)
{
    // Leaves out most control characters, the surrogates D800 to DFFF, and FFFE and FFFF.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// UTF-8 holding only characters XML allows.
bool validCharacters(const unsigned char *p, const unsigned char *end)
{
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            if (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD)
                return false;
            ++p;
            continue;
        }
        int more = 0;
        char32_t point = 0;
        // The lead bytes C0 and C1 could only start overlong forms, and those from F5 up only
        // points beyond 10FFFF, so they fall through to the refusal with stray continuation bytes.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            point = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            point = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            point = c & 0x07;
        } else {
            return false;
        }
        // The lead byte and its continuation bytes must all lie before end: with more at 2, at
        // least 3 bytes must be left.
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 82 hex and ends
            // as 20AC.
            point = (point << 6) | (p[i] & 0x3F);
        }
        // Refuses longer forms of points that fit in fewer bytes. The two-byte form needs no test
        // here, as its lead byte range already rules that out.
        if ((more == 2 && point < 0x800) || (more == 3 && point < 0x10000) || !isXmlCharacter(point))
            return false;
        p += more + 1;
    }
    return true;
}

// The character a reference "&...;" at `p` stands for, and where it ends; nothing for one the
// general reader would refuse or that needs a declaration.
bool reference(const char *p, const char *end, char32_t *character, const char **after)
{
    // The search covers at most 40 bytes, so a stray "&" does not cause a scan of the rest of a
    // large text. A reference longer than that is refused.
    const char *semicolon = static_cast<const char *>(std::memchr(p, ';', size_t(std::min<ptrdiff_t>(end - p, 40))));
    if (!semicolon)
        return false;
    const std::string_view name(p + 1, size_t(semicolon - p - 1));
    *after = semicolon + 1;
    if (name == "lt")
        *character = '<';
    else if (name == "gt")
        *character = '>';
    else if (name == "amp")
        *character = '&';
    else if (name == "quot")
        *character = '"';
    else if (name == "apos")
        *character = '\'';
    else if (name.size() >= 2 && name[0] == '#') {
        // Only a small "x" marks hexadecimal. In "&#X41;" the "X" is taken for a decimal digit and
        // refused.
        const bool hex = name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty())
            return false;
        char32_t value = 0;
        for (char d : digits) {
            int digit = -1;
            if (d >= '0' && d <= '9')
                digit = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                digit = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                digit = d - 'A' + 10;
            if (digit < 0)
                return false;
            value = value * (hex ? 16 : 10) + char32_t(digit);
            // Checked after every digit, so the value is at most 10FFFF before the next
            // multiplication and 32 bits cannot overflow. For "&#x41;" it goes from 4 to 65, the
            // letter A.
            if (value > 0x10FFFF)
                return false;
        }
        if (!isXmlCharacter(value))
            return false;
        *character = value;
    } else {
        return false;
    }
    return true;
}

// Each successful call moves p past the semicolon, so the search goes on behind it. A bare "&"
// makes the whole piece invalid.
bool referencesValid(std::string_view raw)
{
    const char *p = raw.data();
    const char *end = p + raw.size();
    while ((p = static_cast<const char *>(std::memchr(p, '&', size_t(end - p))))) {
        char32_t c;
        if (!reference(p, end, &c, &p))
            return false;
    }
    return true;
}

// Expects a point that isXmlCharacter() accepts and does not check it again. E9 hex takes the
// two-byte branch and becomes C3 A9.
void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// A quoted value after "=": its raw bytes, and where the quote ends.
bool quoted(const char *p, const char *end, std::string_view *raw, const char **after)
{
    if (p >= end || (*p != '"' && *p != '\''))
        return false;
    // Looks for the same quote character that opened the value, so the other kind may appear
    // inside it.
    const char *close = static_cast<const char *>(std::memchr(p + 1, *p, size_t(end - p - 1)));
    if (!close)
        return false;
    *raw = std::string_view(p + 1, size_t(close - p - 1));
    *after = close + 1;
    return true;
}

const char *skipSpace(const char *p, const char *end)
{
    while (p < end && isSpace(*p))
        ++p;
    return p;
}

} // namespace

// Only pointers into the array are kept, so it must stay alive and unchanged while this scanner,
// or one made from it by again(), is in use. The cache keys point into it too.
MSPXmlScanner::MSPXmlScanner(const QByteArray &text)
    : MSPXmlScanner(text.constData(), text.constData() + text.size(), std::make_shared<std::unordered_map<std::string_view, QString>>())
{
}

MSPXmlScanner::MSPXmlScanner(const char *begin, const char *end, std::shared_ptr<std::unordered_map<std::string_view, QString>> texts)
    : m_begin(begin), m_p(begin), m_end(end), m_texts(std::move(texts))
{
}

// The new scanner starts at the "<" of the last start tag, so its first token is that tag again,
// and this scanner does not move. It may only be called after a start tag has been read.
MSPXmlScanner MSPXmlScanner::again() const
{
    return MSPXmlScanner(m_tagStart, m_end, m_texts);
}

// The XML declaration, when the text opens with one: version 1.0, UTF-8 if it names an encoding.
bool MSPXmlScanner::declaration()
{
    // Steps over "<?xml", which the caller has already matched.
    const char *p = m_p + 5;
    std::string_view value;
    // Needs white space before the name, and moves p only when the whole name="value" pair has
    // been read. This lets an optional part be tried without losing the place.
    auto pseudoAttribute = [&](std::string_view name) {
        const char *start = skipSpace(p, m_end);
        if (start == p || !startsWith(start, m_end, name))
            return false;
        const char *q = skipSpace(start + name.size(), m_end);
        if (q >= m_end || *q != '=')
            return false;
        q = skipSpace(q + 1, m_end);
        if (!quoted(q, m_end, &value, &p))
            return false;
        return true;
    };
    if (!pseudoAttribute("version") || value != "1.0")
        return false;
    const char *before = p;
    if (pseudoAttribute("encoding")) {
        // Setting bit 20 hex folds ASCII capitals to small letters, so "UTF-8" and "utf-8" both
        // pass.
        if (value.size() != 5 || (value[0] | 0x20) != 'u' || (value[1] | 0x20) != 't' || (value[2] | 0x20) != 'f'
            || value[3] != '-' || value[4] != '8')
            return false;
    } else {
        p = before;
    }
    before = p;
    if (pseudoAttribute("standalone")) {
        if (value != "yes" && value != "no")
            return false;
    } else {
        p = before;
    }
    p = skipSpace(p, m_end);
    if (!startsWith(p, m_end, "?>"))
        return false;
    m_p = p + 2;
    return true;
}

MSPXmlScanner::Token MSPXmlScanner::startTag()
{
    // Remembered for again(), which has to return to the "<" itself.
    m_tagStart = m_p;
    const char *p = m_p + 1;
    const char *nameStop = nameEnd(p, m_end);
    if (!nameStop)
        return Token::Fault;
    m_name = std::string_view(p, size_t(nameStop - p));
    // The attributes belong to the latest start tag only; they last until the next one is read.
    m_attributes.clear();
    p = nameStop;
    for (;;) {
        const char *spaced = skipSpace(p, m_end);
        const bool space = spaced != p;
        p = spaced;
        if (p >= m_end)
            return Token::Fault;
        if (*p == '>') {
            m_p = p + 1;
            return Token::StartTag;
        }
        if (*p == '/') {
            if (p + 1 >= m_end || p[1] != '>')
                return Token::Fault;
            m_p = p + 2;
            // An empty element yields a start tag now and an end tag on the next call, so "<a/>"
            // looks to callers just like "<a></a>".
            m_pendingEnd = true;
            return Token::StartTag;
        }
        // Attributes must be separated by white space, so a="1"b="2" is a fault.
        if (!space)
            return Token::Fault;
        const char *attributeStop = nameEnd(p, m_end);
        if (!attributeStop)
            return Token::Fault;
        Attribute attribute{std::string_view(p, size_t(attributeStop - p)), {}};
        p = skipSpace(attributeStop, m_end);
        if (p >= m_end || *p != '=')
            return Token::Fault;
        p = skipSpace(p + 1, m_end);
        // The value is kept raw, but its references are checked here, because text() decodes them
        // later without looking at the result.
        if (!quoted(p, m_end, &attribute.raw, &p) || attribute.raw.find('<') != std::string_view::npos
            || !referencesValid(attribute.raw))
            return Token::Fault;
        for (const Attribute &other : m_attributes) {
            if (other.name == attribute.name)
                return Token::Fault;
        }
        m_attributes.append(attribute);
    }
}

MSPXmlScanner::Token MSPXmlScanner::next()
{
    if (m_progress && m_p >= m_nextReport) {
        constexpr ptrdiff_t kReportEvery = 256 * 1024;
        // Limits reports to one per 256 KiB, since this method runs for every token. The cap puts
        // the next report at most one byte past the end, a place m_p does not reach, so a report
        // made close to the end is the last.
        m_nextReport = m_p + std::min(kReportEvery, m_end - m_p + 1);
        // A false answer stops the scan: the position jumps to the end, and the reading loops
        // finish as they would at the end of the text.
        if (!m_progress->advance(m_p - m_begin, m_end - m_begin)) {
            m_p = m_end;
            m_pendingEnd = false;
            return Token::End;
        }
    }
    // Comes before the test for the end of the text, since "<a/>" may be the last thing in it and
    // its end tag is still owed. m_name still holds the right name.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        return Token::EndTag;
    }
    if (m_p >= m_end)
        return Token::End;
    if (*m_p != '<') {
        const char *stop = static_cast<const char *>(std::memchr(m_p, '<', size_t(m_end - m_p)));
        if (!stop)
            stop = m_end;
        m_span = std::string_view(m_p, size_t(stop - m_p));
        m_p = stop;
        // XML does not allow "]]>" in plain text. The span stays raw, with its references checked
        // but not decoded.
        if (m_span.find("]]>") != std::string_view::npos || !referencesValid(m_span))
            return Token::Fault;
        return Token::Text;
    }
    if (startsWith(m_p, m_end, "<!--")) {
        // The first "--" must already be the closing one, as XML forbids it inside a comment. The
        // search starts behind the opening four characters, so "<!-->" is not taken for a complete
        // comment.
        const char *dashes = find(m_p + 4, m_end, "--");
        if (!dashes || dashes + 2 >= m_end || dashes[2] != '>')
            return Token::Fault;
        m_p = dashes + 3;
        return Token::Skipped;
    }
    if (startsWith(m_p, m_end, "<![CDATA[")) {
        const char *close = find(m_p + 9, m_end, "]]>");
        if (!close)
            return Token::Fault;
        m_span = std::string_view(m_p + 9, size_t(close - m_p - 9));
        m_p = close + 3;
        return Token::CData;
    }
    // Comments and CDATA are dealt with above, so this refuses a document type and any other
    // declaration. No entities can be declared, which is why reference() needs only the five
    // built-in names.
    if (startsWith(m_p, m_end, "<!"))
        return Token::Fault;
    if (startsWith(m_p, m_end, "<?")) {
        const char *target = m_p + 2;
        const char *stop = nameEnd(target, m_end);
        if (!stop)
            return Token::Fault;
        // The target "xml" in any case is reserved. A genuine declaration at the start has been
        // consumed by declaration() before tokens are read.
        if (stop - target == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')
            return Token::Fault;
        if (!startsWith(stop, m_end, "?>") && (stop >= m_end || !isSpace(*stop)))
            return Token::Fault;
        const char *close = find(stop, m_end, "?>");
        if (!close)
            return Token::Fault;
        m_p = close + 2;
        return Token::Skipped;
    }
    if (startsWith(m_p, m_end, "</")) {
        const char *stop = nameEnd(m_p + 2, m_end);
        if (!stop)
            return Token::Fault;
        m_name = std::string_view(m_p + 2, size_t(stop - m_p - 2));
        const char *p = skipSpace(stop, m_end);
        if (p >= m_end || *p != '>')
            return Token::Fault;
        m_p = p + 1;
        return Token::EndTag;
    }
    return startTag();
}

bool MSPXmlScanner::wellFormed()
{
    // Skips a UTF-8 byte order mark, which would otherwise count as text before the root.
    if (startsWith(m_p, m_end, "\xEF\xBB\xBF"))
        m_p += 3;
    if (!validCharacters(reinterpret_cast<const unsigned char *>(m_p), reinterpret_cast<const unsigned char *>(m_end)))
        return false;
    // The white space test leaves "<?xml-stylesheet" to next(), which skips it as an ordinary
    // processing instruction.
    if (startsWith(m_p, m_end, "<?xml") && m_p + 5 < m_end && isSpace(m_p[5]) && !declaration())
        return false;
    const char *content = m_p;
    std::vector<std::string_view> open;
    bool rootSeen = false;
    for (;;) {
        switch (next()) {
        case Token::Fault:
            return false;
        case Token::End:
            // At the end there must have been a root element, and every element must be closed.
            if (!rootSeen || !open.empty())
                return false;
            // Rewinds to just behind the declaration, not to the start, because next() would
            // report "<?xml" as a fault.
            m_p = content;
            m_nextReport = m_p;
            m_pendingEnd = false;
            return true;
        case Token::Skipped:
            break;
        case Token::Text:
            // Outside the root only literal white space may stand; even a reference to a space is
            // refused there.
            if (open.empty() && std::find_if_not(m_span.begin(), m_span.end(), isSpace) != m_span.end())
                return false;
            break;
        case Token::CData:
            if (open.empty())
                return false;
            break;
        case Token::StartTag:
            if (open.empty() && rootSeen)
                return false;
            rootSeen = true;
            // The stack holds views into the text, so no names are copied.
            open.push_back(m_name);
            break;
        case Token::EndTag:
            if (open.empty() || open.back() != m_name)
                return false;
            open.pop_back();
            break;
        }
    }
}

// A false result normally means the enclosing element has ended. A child must be consumed, for
// example by readElementText() or skipCurrentElement(), before the next call; otherwise the search
// goes down into it.
bool MSPXmlScanner::readNextStartElement()
{
    for (;;) {
        switch (next()) {
        case Token::StartTag:
            return true;
        case Token::EndTag:
        case Token::End:
        case Token::Fault:
            return false;
        default:
            break;
        }
    }
}

void MSPXmlScanner::skipCurrentElement()
{
    // The start tag of the element to skip has already been read, hence 1. For "<a><b/></a>" the
    // depth goes 1, 2, 1, 0.
    int depth = 1;
    for (;;) {
        switch (next()) {
        case Token::StartTag:
            ++depth;
            break;
        case Token::EndTag:
            if (--depth == 0)
                return;
            break;
        case Token::End:
        case Token::Fault:
            return;
        default:
            break;
        }
    }
}

QString MSPXmlScanner::text(std::string_view raw, bool attribute)
{
    // An attribute also needs decoding when it holds a line feed or tab, because these become
    // spaces there.
    const bool plain = raw.find_first_of(attribute ? std::string_view("&\r\n\t") : std::string_view("&\r")) == std::string_view::npos;
    if (plain && raw.size() <= 32) {
        // Short values that repeat share one string. The key is a view, so raw must point into the
        // scanned text and not into a temporary. Attributes and element text can use one cache,
        // because a plain value decodes the same way for both.
        auto [entry, added] = m_texts->try_emplace(raw);
        if (added)
            entry->second = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
        return entry->second;
    }
    if (plain)
        return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
    std::string decoded;
    decoded.reserve(raw.size());
    const char *p = raw.data();
    const char *end = p + raw.size();
    while (p < end) {
        const char c = *p;
        if (c == '&') {
            char32_t character = 0;
            // The result is not tested, since next() and startTag() let only valid references
            // through. The character is appended directly, so "&#10;" in an attribute stays a line
            // feed while a literal one becomes a space.
            reference(p, end, &character, &p);
            appendUtf8(decoded, character);
            continue;
        }
        if (c == '\r') {
            // A line ends in one line feed, whichever way the file ends it.
            decoded += attribute ? ' ' : '\n';
            // A carriage return with a line feed behind it counts as one line end, so both bytes
            // are passed at once.
            p += (p + 1 < end && p[1] == '\n') ? 2 : 1;
            continue;
        }
        decoded += attribute && (c == '\n' || c == '\t') ? ' ' : c;
        ++p;
    }
    return QString::fromStdString(decoded);
}

// Joins the pieces that comments, CDATA sections or child elements split apart: "a<!--x-->b" gives
// "ab". It consumes the end tag, and an element without text gives a null string.
QString MSPXmlScanner::readElementText()
{
    QString result;
    auto add = [&result](const QString &piece) {
        if (piece.isEmpty())
            return;
        // The first piece is assigned, not appended, so a value in one piece can share its buffer
        // with the cache.
        if (result.isNull())
            result = piece;
        else
            result += piece;
    };
    for (;;) {
        switch (next()) {
        case Token::Text:
            add(text(m_span, false));
            break;
        case Token::CData:
            // Kept as written but for its line ends.
            if (m_span.find('\r') == std::string_view::npos) {
                // References are not decoded in CDATA, so text() must not be used here: "&lt;"
                // stays four characters.
                add(QString::fromUtf8(m_span.data(), qsizetype(m_span.size())));
            } else {
                std::string lines(m_span);
                // Removing the carriage return of a pair leaves its line feed, while a lone one is
                // replaced, so each line end becomes a single line feed.
                for (size_t at = 0; (at = lines.find('\r', at)) != std::string::npos;) {
                    if (at + 1 < lines.size() && lines[at + 1] == '\n')
                        lines.erase(at, 1);
                    else
                        lines[at] = '\n';
                }
                add(QString::fromStdString(lines));
            }
            break;
        case Token::StartTag:
            // Text inside a child element is left out of the result, and its end tag must not end
            // this loop.
            skipCurrentElement();
            break;
        case Token::EndTag:
        case Token::End:
        case Token::Fault:
            return result;
        case Token::Skipped:
            break;
        }
    }
}

// Looks at the latest start tag and decodes the value only when asked. When the name is missing,
// value is left untouched, so a caller can set a default beforehand.
bool MSPXmlScanner::attribute(std::string_view name, QString *value) const
{
    for (const Attribute &each : m_attributes) {
        if (each.name == name) {
            *value = const_cast<MSPXmlScanner *>(this)->text(each.raw, true);
            return true;
        }
    }
    return false;
}
