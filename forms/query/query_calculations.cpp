/*
 * Turns the texts of a form's factor fields into the texts of its calculated fields. Recalculate
 * spreads one change through the form as a growing queue of names; for each calculated field that
 * reads a queued name it calls CalculateField, which parses the factors with FieldValue and hands
 * them to Calculate. Results go back into the shared texts, so a field computed later in the same
 * pass reads the rounded text of an earlier one, not its full-precision number.
 */
#include "forms/query/query_calculations.h"

#include <algorithm>

#include "core/message_catalogue.h"
#include "shell/controls/edit_field.h"

namespace taskora {
namespace {

CalcOutcome unchanged() { return {}; }
CalcOutcome emptied() { return {CalcOutcome::kEmpty, ""}; }
CalcOutcome real(double value) { return {CalcOutcome::kText, FormatText("%.2f", {value})}; }
CalcOutcome whole(int value) { return {CalcOutcome::kText, FormatText("%d", {value})}; }

struct Answered {
    double sum = 0;
    int count = 0;
    int atLeastTwo = 0;
};

// A factor without a value is skipped, not counted as zero: 2, none, 1 gives sum 3, count 2,
// atLeastTwo 1.
Answered answered(const std::vector<std::optional<double>>& factors) {
    Answered a;
    for (const std::optional<double>& f : factors) {
        if (!f) continue;
        a.sum += *f;
        ++a.count;
        if (*f >= 2.0) ++a.atLeastTwo;
    }
    return a;
}

}  // namespace

std::optional<double> FieldValue(const std::string& text, double lower, double upper) {
    // The same check the input field's range bar and the number check make.
    double value = 0;
    if (!NumberCheck(text, lower, upper) || !FieldNumber(text, &value)) return std::nullopt;
    return value;
}

CalcOutcome Calculate(Calculation calculation, const std::vector<std::optional<double>>& factors, double maximum) {
    if (factors.empty()) return unchanged();
    const Answered a = answered(factors);
    switch (calculation) {
    case Calculation::kErotus:
        if (factors.size() < 2) return unchanged();
        if (!factors[0] || !factors[1]) return emptied();
        return real(*factors[0] - *factors[1]);
    case Calculation::kBmijako: {
        if (factors.size() < 2) return unchanged();
        // Written as a negated test so that NaN is refused along with zero and negatives. The
        // second factor is scaled by 100 before squaring: 80 and 200 give 80 / (2 * 2), shown as
        // 20.00.
        if (!factors[0] || !factors[1] || !(*factors[1] > 0)) return emptied();
        const double metres = *factors[1] / 100;
        return real(*factors[0] / (metres * metres));
    }
    // With no factor answered the sum still shows 0.00 and the count below 0, where the percentage
    // empties its field.
    case Calculation::kSumma: return real(a.sum);
    case Calculation::kKriisisumma: return whole(a.atLeastTwo);
    case Calculation::kMaksimisumma: return real(maximum * a.count);
    case Calculation::kProsentti: {
        const double divisor = maximum * a.count;
        // Zero when nothing is answered or the field has no maximum. Otherwise, sum 6 over three
        // answers with maximum 4 gives 6 / 12, shown as 50.00.
        if (!(divisor > 0)) return emptied();
        return real(a.sum / divisor * 100);
    }
    case Calculation::kNone: break;
    }
    return unchanged();
}

CalcOutcome CalculateField(const std::vector<FormField>& fields, const std::vector<std::string>& texts, size_t index) {
    const FormField& field = fields[index];
    std::vector<std::optional<double>> values;
    for (NameId factor : field.factors) {
        const int at = FieldNamed(fields, factor);
        // A factor that can't be read still takes its place in the list, because the difference
        // and the ratio pick their operands by position.
        if (at < 0 || static_cast<size_t>(at) >= texts.size()) values.emplace_back();
        else values.push_back(FieldValue(texts[at], fields[at].lower, fields[at].upper));
    }
    return Calculate(field.calculation, values, field.maximum);
}

std::vector<size_t> Recalculate(const std::vector<FormField>& fields, std::vector<std::string>& texts, NameId changed) {
    std::vector<size_t> result;
    std::vector<bool> done(fields.size(), false);
    std::vector<NameId> wave{changed};
    // Walked by index because the loop body appends to wave, which may reallocate it.
    for (size_t k = 0; k < wave.size(); ++k) {
        for (size_t i = 0; i < fields.size() && i < texts.size(); ++i) {
            const FormField& f = fields[i];
            if (done[i] || f.kind != FieldKind::kCalculated) continue;
            if (std::find(f.factors.begin(), f.factors.end(), wave[k]) == f.factors.end()) continue;
            done[i] = true;
            const CalcOutcome outcome = CalculateField(fields, texts, i);
            // The kind is tested first: an unchanged outcome carries an empty text, which would
            // otherwise wipe the field. A result equal to the shown text is not queued, so the
            // wave stops there.
            if (outcome.kind == CalcOutcome::kUnchanged || outcome.text == texts[i]) continue;
            texts[i] = outcome.text;
            result.push_back(i);
            if (f.name) wave.push_back(f.name);
        }
    }
    return result;
}

}  // namespace taskora
