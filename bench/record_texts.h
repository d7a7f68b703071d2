// The same customer records written twice: as a definition file (Latin-1) and as JSON
// (UTF-8), so that the reader and a JSON parser are timed on the same data. Two shapes:
// uniform records of eight short fields, and records as an office really keeps them, with
// six to twelve fields of varied length, Finnish letters, items without a value and nested
// lists of visits and phone numbers.
#pragma once

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/latin1.h"

namespace bench {

struct RecordTexts {
    std::string definitions;
    std::string json;
    size_t records = 0;
};

enum class Shape { kUniform, kRealistic };

namespace detail {

// One item or block of a record, built once and written in both forms.
struct Field {
    Field(std::string n, std::string v, bool has = true) : name(std::move(n)), value(std::move(v)), hasValue(has) {}
    std::string name;   // Latin-1
    std::string value;  // Latin-1; empty for an item without a value
    bool hasValue = true;
    std::vector<std::vector<Field>> entries;  // a nested list: its entries, each a block
    std::string entryName;                    // the name every entry's block carries
};

inline void writeJsonString(std::string& out, const std::string& latin1) {
    out += '"';
    out += taskora::ToUtf8(latin1);
    out += '"';
}

inline void writeDefinition(std::string& out, const std::vector<Field>& fields, const std::string& indent) {
    for (const Field& f : fields) {
        out += indent + f.name;
        if (!f.entries.empty() || !f.entryName.empty()) {
            out += " {\r\n";
            for (const std::vector<Field>& entry : f.entries) {
                out += indent + " " + f.entryName + " {\r\n";
                writeDefinition(out, entry, indent + "  ");
                out += indent + " }\r\n";
            }
            out += indent + "}\r\n";
        } else if (f.hasValue) {
            out += " = \"" + f.value + "\"\r\n";
        } else {
            out += "\r\n";
        }
    }
}

inline void writeJson(std::string& out, const std::vector<Field>& fields) {
    out += '{';
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        if (i) out += ',';
        writeJsonString(out, f.name);
        out += ':';
        if (!f.entries.empty() || !f.entryName.empty()) {
            out += '[';
            for (size_t e = 0; e < f.entries.size(); ++e) {
                if (e) out += ',';
                writeJson(out, f.entries[e]);
            }
            out += ']';
        } else if (f.hasValue) {
            writeJsonString(out, f.value);
        } else {
            out += "null";
        }
    }
    out += '}';
}

inline std::vector<Field> uniformRecord(unsigned i) {
    char buffer[64];
    auto text = [&](const char* format, unsigned a, unsigned b = 0) {
        std::snprintf(buffer, sizeof buffer, format, a, b);
        return std::string(buffer);
    };
    return {{"nimi", text("Virtanen Matti %u", i)},
            {"osoite", text("Kotikatu %u A %u", i % 97, i % 13)},
            {"postinumero", text("%05u", i % 99999)},
            {"kaupunki", "Helsinki"},
            {"puhelin", text("09-%07u", i * 7 % 10000000)},
            {taskora::L1("henkilötunnus"), text("%06u-%03uA", i % 311299, i % 1000)},
            {"tila", "aktiivinen"}};
}

// Words of Finnish texts, with their letters ä, ö and å, to draw values from.
inline const std::vector<std::string>& words() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> w;
        for (const char* utf8 : {"Virtanen", "Mäkinen", "Hämäläinen", "Järvinen", "Söderström", "Matti",
                                 "Päivi", "Åsa", "Jyväskylä", "Hämeenlinna", "Kotikatu", "Ylätie",
                                 "käynti", "hoito", "tarkastus", "jälkitarkastus", "lähete", "ja",
                                 "sekä", "ennen", "jälkeen", "ei", "huomautettavaa", "kyllä", "ÄÖ"})
            w.push_back(taskora::L1(utf8));
        return w;
    }();
    return list;
}

inline std::string phrase(std::mt19937& random, int fewest, int most) {
    int count = fewest + int(random() % unsigned(most - fewest + 1));
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i) out += ' ';
        out += words()[random() % words().size()];
    }
    return out;
}

inline std::string digits(std::mt19937& random, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += char('0' + random() % 10);
    return out;
}

inline std::vector<Field> realisticRecord(std::mt19937& random) {
    std::vector<Field> record;
    record.push_back({"nimi", phrase(random, 2, 3)});
    record.push_back({taskora::L1("henkilötunnus"), digits(random, 6) + "-" + digits(random, 3) + "A"});
    // The optional fields, of which each record carries some, in their usual order.
    struct Optional {
        const char* name;
        int fewestWords, mostWords;  // 0, 0: digits
    };
    static const Optional optional[] = {
        {"osoite", 2, 4},      {"postinumero", 0, 0}, {"kaupunki", 1, 1},   {"puhelin", 0, 0},
        {"sähköposti", 1, 1},  {"ryhmä", 1, 1},       {"huomautus", 3, 18}, {"tila", 1, 1},
        {"syntymäaika", 0, 0}, {"lääkäri", 2, 2},
    };
    int wanted = 4 + int(random() % 7);  // with the two above: 6 to 12 fields
    for (const Optional& o : optional) {
        if (int(record.size()) >= wanted + 2 || random() % 10 < 3) continue;
        Field f{taskora::L1(o.name), o.mostWords ? phrase(random, o.fewestWords, o.mostWords) : digits(random, 5 + int(random() % 6))};
        if (random() % 20 == 0) f = Field{f.name, "", false};  // a bare item, no value
        record.push_back(f);
    }
    while (int(record.size()) < wanted) record.push_back({"lisätieto", phrase(random, 1, 6)});
    Field visits{taskora::L1("käynnit"), "", false};
    visits.entryName = taskora::L1("käynti");
    for (int v = int(random() % 5); v > 0; --v)
        visits.entries.push_back({{"pvm", digits(random, 2) + "." + digits(random, 2) + ".2024"},
                                  {"teksti", phrase(random, 1, 12)},
                                  {taskora::L1("hoitaja"), phrase(random, 1, 2)}});
    record.push_back(visits);
    if (random() % 3 == 0) {
        Field phones{"puhelimet", "", false};
        phones.entryName = "numero";
        for (int p = 1 + int(random() % 3); p > 0; --p) phones.entries.push_back({{"nro", "0" + digits(random, 9)}});
        record.push_back(phones);
    }
    return record;
}

}  // namespace detail

// Records of the shape until the definition text reaches targetBytes.
inline RecordTexts makeRecordTexts(Shape shape, size_t targetBytes) {
    RecordTexts texts;
    std::mt19937 random(19880101);
    texts.json = "[";
    for (unsigned i = 0; texts.definitions.size() < targetBytes; ++i) {
        std::vector<detail::Field> record = shape == Shape::kUniform ? detail::uniformRecord(i) : detail::realisticRecord(random);
        texts.definitions += "asiakas {\r\n";
        detail::writeDefinition(texts.definitions, record, " ");
        texts.definitions += "}\r\n";
        if (i) texts.json += ',';
        detail::writeJson(texts.json, record);
        ++texts.records;
    }
    texts.json += "]";
    return texts;
}

}  // namespace bench
