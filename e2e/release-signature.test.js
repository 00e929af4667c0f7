// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The release feed end to end: the launcher, given the fake world's public
// key, takes only a feed that key signed for this file and version; a feed
// changed after signing, one without its signature, one signed for
// something else and an older one served again offer nothing and install
// nothing, and no operation installs a release older than the patch there.
import { test } from "node:test";
import assert from "node:assert/strict";
import { appendFileSync, readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { showing, worldPerTest } from "./world.js";

let world;
worldPerTest((w) => (world = w));

async function offers() {
  const { gameUpdate, checkError } = await world.call("Updates");
  return { gameUpdate, checkError };
}

test("only the feed the publisher signed offers a release", async () => {
  await world.setUpGame(); // the set-up reads the signed feed and installs its Windows Patch
  await world.host.offerPatch("1.3.1");
  const signed = world.host.feed;
  assert.deepEqual(await offers(), { gameUpdate: "1.3.1", checkError: "" });

  // One byte of the feed changed after signing: nothing offered, and the
  // start runs no update.
  world.host.forge(signed.replace(/"sha256":"(.)/, (_, c) => `"sha256":"${c === "a" ? "b" : "a"}`));
  assert.deepEqual(await offers(), {
    gameUpdate: "",
    checkError: "release check: the feed's signature doesn't verify (the signature doesn't match)",
  });
  const page = await world.open();
  await showing(page, "signin");

  world.host.unsigned = true;
  assert.deepEqual(await offers(), { gameUpdate: "", checkError: "release check: the feed's signature answered HTTP 404" });

  world.host.unsigned = false;
  world.host.feed = signed;
  assert.deepEqual(await offers(), { gameUpdate: "1.3.1", checkError: "" });
});

// The file where the launcher remembers the newest signed feed it took.
const feedSeen = () => path.join(world.sb, "appdata", "Skid LAN CE", "release-feed.txt");

test("an older signed release is refused by set-up, install and repair, and the patch stays", async () => {
  const dir = path.join(world.sb, "games", "Skid 1.2"); // not Steam's: set-up runs the zip's game installer
  await world.call("SetUp", dir);
  const record = path.join(dir, "skid-windows-patch.txt");
  const dll = path.join(dir, "dinput8.dll");
  const before = { record: readFileSync(record, "utf8"), dll: readFileSync(dll) };
  assert.match(before.record, /^1\.3\.0\n/);
  assert.match(readFileSync(feedSeen(), "utf8"), /^1\.3\.0\n\d+\n$/, "the feed taken is remembered");

  // A publisher's older release, signed now: this launcher doesn't remember
  // the newer feed (a data folder that was lost), so only the installed
  // patch stands in the way.
  rmSync(feedSeen());
  await world.host.offerPatch("1.2.5");
  appendFileSync(path.join(dir, "cache", "gamedata.pak"), "damaged"); // something for a repair to do
  const older = "the latest Windows Patch release 1.2.5 is older than the installed 1.3.0";
  await assert.rejects(world.call("SetUp", dir), { message: `SetUp: ${older}` });
  await assert.rejects(world.call("InstallGame"), { message: `InstallGame: ${older}` });
  await assert.rejects(world.call("InstallGameFiles", "", "", ""), { message: `InstallGameFiles: ${older}` });
  assert.deepEqual({ record: readFileSync(record, "utf8"), dll: readFileSync(dll) }, before);
  assert.match(readFileSync(path.join(dir, "cache", "gamedata.pak"), "latin1"), /damaged$/, "no repair ran");
  assert.deepEqual(await offers(), { gameUpdate: "", checkError: "" });
});

test("a replayed older feed is refused, after a restart too", async () => {
  await world.setUpGame();
  const first = world.host.feed; // 1.3.0, signed when first read
  await world.host.offerPatch("1.3.1");
  const newer = world.host.feed;
  assert.deepEqual(await offers(), { gameUpdate: "1.3.1", checkError: "" });

  world.host.feed = first;
  const replayed = /release check: the feed of 1\.3\.0 signed at \d+ is older than the feed of 1\.3\.1 signed at \d+ already taken$/;
  let got = await offers();
  assert.equal(got.gameUpdate, "");
  assert.match(got.checkError, replayed);
  await assert.rejects(world.call("SetUp", world.steamGame), { message: replayed });

  // The same version signed earlier than the one taken.
  world.host.signAs(newer, { timestamp: 1000 });
  got = await offers();
  assert.match(got.checkError, /^release check: the feed of 1\.3\.1 signed at 1000 is older than the feed of 1\.3\.1 signed at \d+ already taken$/);

  await world.stopLauncher();
  await world.launch();
  world.host.feed = first;
  assert.match((await offers()).checkError, replayed);
});

test("a signature made for another file or version is refused", async () => {
  await world.host.offerPatch("1.3.1");
  const feed = world.host.feed;
  const cases = [
    [{ file: "latest-linux.json" }, `release check: the feed's signature isn't for latest-windows.json (it names "latest-linux.json")`],
    [{ version: "1.3.0" }, `release check: the feed's signature is for version "1.3.0", not "1.3.1"`],
  ];
  for (const [fields, error] of cases) {
    world.host.signAs(feed, fields);
    assert.deepEqual(await offers(), { gameUpdate: "", checkError: error });
    await assert.rejects(world.call("SetUp", world.steamGame), { message: `SetUp: ${error}` });
    assert.equal((await world.call("InstallAt", world.steamGame)).patch, "", "nothing installed");
  }
  world.host.signAs(feed, {});
  assert.deepEqual(await offers(), { gameUpdate: "1.3.1", checkError: "" });
});
