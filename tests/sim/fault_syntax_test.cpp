// The fault syntax: what each text selects and does, and the texts it refuses.
#include <gtest/gtest.h>

#include "sim/fault_plan.h"

namespace vlx::sim {
namespace {

TEST(FaultSyntax, ReadsSelectorsAndActions) {
  // A fault text is a list of colon-separated items. The parsed fault keeps the whole text, its
  // selectors such as a named command and a block, and its actions.
  const auto verify = ParseFault("verify:block=8:status=0x15");
  ASSERT_TRUE(verify.fault) << verify.error;
  EXPECT_EQ(verify.fault->text, "verify:block=8:status=0x15");
  ASSERT_TRUE(verify.fault->named_command);
  EXPECT_TRUE(verify.fault->named_command->rf);
  EXPECT_EQ(verify.fault->named_command->command, kCmdVerifyBlock);
  EXPECT_EQ(verify.fault->block, 8);
  EXPECT_EQ(verify.fault->actions.status, 0x15);
  // A status action makes the fault a refusal, unlike the line-damage actions below.
  EXPECT_TRUE(verify.fault->actions.Refuses());

  const auto numbered = ParseFault("exchange=5:no-answer");
  ASSERT_TRUE(numbered.fault);
  EXPECT_EQ(numbered.fault->exchange, 5u);
  EXPECT_TRUE(numbered.fault->actions.no_answer);

  // One text can combine several selectors and actions, and each valued item takes its number as
  // written.
  const auto combined =
      ParseFault("cmd=0xDA:session=2:times=3:bad-sum:wrong-command=0x41:short=4:long-length=9:noise=2:"
                 "vanish=10:oversize=100");
  ASSERT_TRUE(combined.fault) << combined.error;
  const Fault& f = *combined.fault;
  EXPECT_EQ(f.raw_command, 0xDA);
  EXPECT_EQ(f.session, 2u);
  EXPECT_EQ(f.times, 3u);
  EXPECT_TRUE(f.actions.bad_sum);
  EXPECT_EQ(f.actions.command, 0x41);
  EXPECT_EQ(f.actions.short_by, 4u);
  EXPECT_EQ(f.actions.length_excess, 9u);
  EXPECT_EQ(f.actions.noise, 2u);
  EXPECT_EQ(f.actions.vanish_after, 10u);
  EXPECT_EQ(f.actions.data_size, 100u);
  EXPECT_FALSE(f.actions.Refuses());  // line damage: the request is carried out

  // Items given without a value take defaults: inner-status 0x15, short 3, noise 4, undersize 8,
  // long-length 16 and oversize 3000. A bare vanish sets the flag but leaves vanish_after empty.
  const auto defaults = ParseFault("inner-status:short:noise:undersize:vanish:long-length");
  ASSERT_TRUE(defaults.fault) << defaults.error;
  EXPECT_EQ(defaults.fault->actions.inner_status, 0x15);
  EXPECT_EQ(defaults.fault->actions.short_by, 3u);
  EXPECT_EQ(defaults.fault->actions.noise, 4u);
  EXPECT_EQ(defaults.fault->actions.data_size, 8u);
  EXPECT_TRUE(defaults.fault->actions.vanish);
  EXPECT_FALSE(defaults.fault->actions.vanish_after);  // half the answer
  EXPECT_EQ(defaults.fault->actions.length_excess, 16u);
  EXPECT_EQ(ParseFault("oversize").fault->actions.data_size, 3000u);
}

TEST(FaultSyntax, MatchesByCommandBlockAndNumber) {
  // write9 is a pass-through exchange with outer command 0x9D, sub 2, carrying the inner write for
  // block 9. update_mode is 0x9D, sub 0, with no inner command.
  ExchangeKey write9;
  write9.exchange = 7;
  write9.session = 1;
  write9.command = 0x9D;
  write9.sub = 0x02;
  write9.pass_through = true;
  write9.inner_command = kCmdWriteBlock;
  write9.inner_sub = 9;
  ExchangeKey update_mode;
  update_mode.command = 0x9D;
  update_mode.sub = 0x00;

  // Every text here must parse, so a bad selector fails the test instead of passing as a mere
  // mismatch.
  const auto match = [](const char* text, const ExchangeKey& key) {
    const auto parsed = ParseFault(text);
    EXPECT_TRUE(parsed.fault) << parsed.error;
    return parsed.fault && parsed.fault->Matches(key);
  };
  EXPECT_TRUE(match("write:no-answer", write9));
  EXPECT_TRUE(match("write:block=9:no-answer", write9));
  EXPECT_FALSE(match("write:block=8:no-answer", write9));
  EXPECT_FALSE(match("verify:no-answer", write9));
  // A raw cmd selector matches write9 both by 0xDA and by its outer command 0x9D.
  EXPECT_TRUE(match("cmd=0xDA:no-answer", write9));
  EXPECT_TRUE(match("cmd=0x9D:no-answer", write9));
  EXPECT_TRUE(match("pass-through:no-answer", write9));
  EXPECT_FALSE(match("update-mode:no-answer", write9));
  EXPECT_TRUE(match("update-mode:no-answer", update_mode));
  EXPECT_FALSE(match("pass-through:no-answer", update_mode));
  EXPECT_FALSE(match("block=0:no-answer", update_mode));  // no block at all
  EXPECT_TRUE(match("exchange=7:session=1:no-answer", write9));
  // The exchange number must equal the key's number exactly.
  EXPECT_FALSE(match("exchange=6:no-answer", write9));
  EXPECT_TRUE(match("no-answer", update_mode));  // no selector: every exchange
}

TEST(FaultSyntax, AUnitSelectorNamesTheUnitAndLeavesMatchingAlone) {
  const auto parsed = ParseFault("unit=3:verify:block=9:status=0x15");
  ASSERT_TRUE(parsed.fault) << parsed.error;
  EXPECT_EQ(parsed.fault->unit, 3u);
  // With no unit item, the unit field stays empty.
  EXPECT_FALSE(ParseFault("verify:status=0x15").fault->unit);
}

TEST(FaultSyntax, RefusesWhatItCannotRead) {
  struct Bad {
    const char* text;
    const char* named;  // the error names this
  };
  // For each bad text, there must be no fault, and the error must quote the offending part. Empty
  // items at either end or between colons, out-of-range numbers, values on flag items and a
  // trailing space are all refused.
  for (const Bad bad : {Bad{"", "empty item"}, Bad{"verify:block=8", "no action"},
                        Bad{"verify:status", "status"}, Bad{"status=0x100", "status=0x100"},
                        Bad{"status=-1", "status=-1"}, Bad{"exchange=0:no-answer", "exchange=0"},
                        Bad{"block=256:no-answer", "block=256"}, Bad{"cmd=frobnicate:no-answer", "frobnicate"},
                        Bad{"no-answer:", "empty item"}, Bad{"no-answer::bad-sum", "empty item"},
                        Bad{"explode", "unknown item 'explode'"}, Bad{"no-answer=1", "no-answer=1"},
                        Bad{"oversize=70000", "oversize=70000"}, Bad{"times=x:no-answer", "times=x"},
                        Bad{"status=0x15 ", "status=0x15 "}, Bad{"unit=0:no-answer", "unit=0"}}) {
    const auto parsed = ParseFault(bad.text);
    EXPECT_FALSE(parsed.fault) << bad.text;
    EXPECT_NE(parsed.error.find(bad.named), std::string::npos) << bad.text << ": " << parsed.error;
  }
}

TEST(FaultSyntax, APlanMergesEveryMatchingFaultAndCountsTimes) {
  FaultPlan plan;
  // times=1 limits the status fault to one firing, while the other two faults have no count.
  plan.Add(*ParseFault("serial:status=0x09:times=1").fault);
  plan.Add(*ParseFault("serial:bad-sum").fault);
  plan.Add(*ParseFault("closing:no-answer").fault);
  ExchangeKey serial;
  serial.command = 0xEF;

  // Every matching fault merges into one action set. The closing fault does not match command
  // 0xEF, so two texts fire.
  const auto first = plan.Fire(serial);
  EXPECT_EQ(first.actions.status, 0x09);
  EXPECT_TRUE(first.actions.bad_sum);
  EXPECT_FALSE(first.actions.no_answer);
  EXPECT_EQ(first.texts.size(), 2u);

  // The status fault is spent after one firing, so only the bad-sum fault is left.
  const auto second = plan.Fire(serial);
  EXPECT_FALSE(second.actions.status);
  EXPECT_TRUE(second.actions.bad_sum);
  EXPECT_EQ(second.texts, std::vector<std::string>{"serial:bad-sum"});
}

}  // namespace
}  // namespace vlx::sim
