// The records the launcher sends the page, and its bound calls, typed. Field
// names are the JSON keys as they arrive.
import { call, on } from "./bridge";

export interface User {
  id: number;
  username: string;
  name: string;
  avatar: string;
}

export interface GameAccount {
  id: number;
  username: string;
}

// An Event of Skid Online; dates are YYYY-MM-DD.
export interface SkidEvent {
  id: number;
  name: string;
  starts_on: string;
  ends_on: string;
}

// The sign-in state, from `State`.
export interface State {
  signedIn: boolean;
  offline: boolean;
  nickname: string;
  // Always a record from the launcher; the page's stand-by record has none.
  user: User | null;
  // A list the service didn't fill arrives as null.
  gameAccounts: GameAccount[] | null;
  events: SkidEvent[] | null;
  accountId: number;
  eventId: number;
  siteUrl: string;
  notice: string;
}

// The game's local status and the releases on offer, from `Updates`.
export interface Updates {
  platform: "windows";
  gameInstalled: boolean;
  gameRunning: boolean;
  gameData: boolean;
  gameDir: string;
  skidVersion: "1.2" | "1.0" | "unknown" | "";
  gameUpdate: string;
  launcherUpdate: string;
  launcherVersion: string;
  checkError: string;
}

// The result of `CheckFiles`.
export interface FileCheck {
  bad: string[];
  source: string;
  disc: string;
  steam: boolean;
  online: boolean;
}

// One copy of the game, from `Installs` and `InstallAt`.
export interface Install {
  dir: string;
  steam: boolean;
  version: string;
  patch: string;
}

// The game's settings: setting name to text.
export type Settings = Record<string, string>;

// The last "progress" event.
export interface Progress {
  frac: number;
  stage: string;
}

// Every bound call of the launcher. Each completes with its result or fails
// with the launcher's error text.
export interface Api {
  State(): Promise<State>;
  SignIn(): Promise<void>;
  CancelSignIn(): Promise<void>;
  SignOut(): Promise<void>;
  OpenSite(path: string): Promise<void>;
  Play(accountId: number, eventId: number, nickname: string): Promise<void>;
  PlayOffline(): Promise<void>;
  Settings(): Promise<Settings | null>;
  SaveSettings(settings: Settings): Promise<void>;
  Installs(): Promise<Install[] | null>;
  InstallAt(dir: string): Promise<Install>;
  SetUp(dir: string): Promise<void>;
  InstallGameFiles(source: string, disc: string, target: string): Promise<void>;
  CheckFiles(): Promise<FileCheck | null>;
  InstallGame(): Promise<void>;
  PatchItems(): Promise<string[] | null>;
  RemovePatch(): Promise<void>;
  ChooseFolder(title: string): Promise<string>;
  ChooseImage(title: string): Promise<string>;
  CancelWork(): Promise<void>;
  Updates(): Promise<Updates>;
  UpdateLauncher(): Promise<void>;
}

const methods: (keyof Api)[] = [
  "State", "SignIn", "CancelSignIn", "SignOut", "OpenSite", "Play", "PlayOffline", "Settings",
  "SaveSettings", "Installs", "InstallAt", "SetUp", "InstallGameFiles", "CheckFiles", "InstallGame",
  "PatchItems", "RemovePatch", "ChooseFolder", "ChooseImage", "CancelWork", "Updates", "UpdateLauncher",
];

// The launcher's bound object, through the bridge.
export const launcher: Api = Object.fromEntries(
  methods.map((m) => [m, (...args: unknown[]) => call(m, ...args)]),
) as unknown as Api;

// The launcher's events.
export interface Events {
  onProgress(fn: (frac: number, stage: string) => void): () => void;
  onLaunchLink(fn: () => void): () => void;
}

export const events: Events = {
  onProgress: (fn) => on("progress", (frac: unknown, stage: unknown) => fn(Number(frac) || 0, String(stage ?? ""))),
  onLaunchLink: (fn) => on("launch-link", () => fn()),
};
