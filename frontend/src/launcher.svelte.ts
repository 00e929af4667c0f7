// All the page's state and the operations on it. Only App creates one; the
// views get what they show and the operations they start as props.
import type { Api, FileCheck, Install, Progress, SkidEvent, State, Updates } from "./records";
import { mergeRefresh } from "./home/refresh";
import { currentView, setUpDone } from "./home/view";
import type { WizardAction } from "./wizard/buttons";
import * as flows from "./wizard/flows";
import { keepChoice } from "./wizard/installs";
import type { Source, WizardSource } from "./wizard/types";

export class Launcher {
  state = $state<State | null>(null);
  updates = $state<Updates | null>(null);
  busy = $state("");
  errorText = $state("");
  fileCheck = $state<FileCheck | null>(null);
  lastProgress = $state<Progress | null>(null);
  cancelPressed = $state(false);
  settingsOpen = $state(false);
  selectedAccountId = $state(0);
  selectedEventId = $state(0);
  installs = $state<Install[]>([]);
  wizardSource = $state<WizardSource>("");
  chosenDir = $state("");
  artLoaded = $state(false);

  setUpDone = $derived(setUpDone(this.updates));
  selectedEvent = $derived<SkidEvent | null>(
    this.selectedEventId === 0 ? null : (this.state?.events ?? []).find((e) => e.id === this.selectedEventId) ?? null,
  );
  view = $derived(
    currentView({
      settingsOpen: this.settingsOpen,
      state: this.state,
      updates: this.updates,
      busy: this.busy,
      fileCheck: this.fileCheck,
    }),
  );

  // What the wizard's, the files view's and the update chip's flows use of
  // this page root.
  private readonly ops: flows.WizardOps;

  constructor(private api: Api) {
    this.ops = {
      call: (method, ...args) => this.call(method, ...args),
      runWork: (kind, op) => this.runWork(kind, op),
      runFileCheck: () => this.runFileCheck(),
      loadInstalls: () => this.loadInstalls(),
    };
  }

  // A bound call by name, for the parts that name their calls (the settings
  // sheet, the wizard's flows).
  call = (method: string, ...args: unknown[]): Promise<any> => {
    const fn = this.api[method as keyof Api] as ((...a: unknown[]) => Promise<unknown>) | undefined;
    return fn ? fn(...args) : Promise.reject(new Error(`no bound call ${method}`));
  };

  // Keeps the wizard's choice valid: the chosen copy while the source still
  // offers it, else the first usable one.
  keepChoice(): void {
    this.chosenDir = keepChoice(this.installs, this.wizardSource, this.chosenDir);
  }

  chooseSource(source: Source): void {
    flows.chooseSource(this, source);
  }

  wizardBack(): void {
    flows.back(this);
  }

  // A button of the wizard or of the files view.
  wizardAction(action: WizardAction): Promise<void> {
    return flows.runAction(this, this.ops, action);
  }

  // "Done" / "Not now" on the files view: back to the home views.
  dropFileCheck(): void {
    this.fileCheck = null;
  }

  // The settings sheet removed the Windows Patch: the wizard shows again.
  async patchRemoved(): Promise<void> {
    this.settingsOpen = false;
    await this.loadUpdates();
  }

  async loadState(): Promise<void> {
    this.errorText = "";
    try {
      const s = await this.api.State();
      this.state = s;
      this.selectedAccountId = s.accountId;
      this.selectedEventId = s.eventId;
    } catch (e) {
      this.errorText = message(e);
      // Stand by as signed in and offline, so that offline play stays at hand.
      this.state ??= {
        signedIn: true,
        offline: true,
        nickname: "",
        user: null,
        gameAccounts: null,
        events: null,
        accountId: 0,
        eventId: 0,
        siteUrl: "",
        notice: "",
      };
    }
  }

  // The quiet reload on focus, on becoming visible and every minute.
  async refreshState(): Promise<void> {
    if (this.busy || !this.state) return;
    let fresh: State;
    try {
      fresh = await this.api.State();
    } catch {
      return;
    }
    if (!this.state) return;
    const merged = mergeRefresh(
      { state: this.state, selectedAccountId: this.selectedAccountId, selectedEventId: this.selectedEventId },
      fresh,
      this.busy,
    );
    if (!merged) return;
    this.selectedAccountId = merged.selectedAccountId;
    this.selectedEventId = merged.selectedEventId;
    this.state = merged.state;
  }

  async runBusy(kind: string, operation: () => Promise<unknown>): Promise<void> {
    this.busy = kind;
    this.cancelPressed = false;
    if (kind !== "check" && kind !== "data") this.fileCheck = null;
    this.errorText = "";
    try {
      await operation();
    } catch (e) {
      this.errorText = message(e);
    } finally {
      this.busy = "";
    }
  }

  // The update status is reloaded before the work view goes, so that the
  // view after it follows the new status: otherwise a finished set-up would
  // show the wizard again until the status arrived. The reload reports
  // nothing, so the operation's error stays.
  async runWork(kind: string, operation: () => Promise<unknown>): Promise<void> {
    this.lastProgress = null;
    await this.runBusy(kind, async () => {
      try {
        await operation();
      } finally {
        await this.loadUpdates();
      }
    });
  }

  async loadUpdates(): Promise<void> {
    try {
      this.updates = await this.api.Updates();
    } catch (e) {
      if (!this.updates) this.retryFirstUpdates(message(e));
      return;
    }
    if (this.firstUpdatesError && this.errorText === this.firstUpdatesError) this.errorText = "";
    this.firstUpdatesError = "";
    if (!this.setUpDone) await this.loadInstalls();
  }

  // Until the first update status arrives the page can only show "loading":
  // a failed first load says why and the start-up check runs again, a little
  // later each time, rather than leaving the player with an endless wait.
  private firstUpdatesError = "";
  private updatesRetries = 0;
  private retryFirstUpdates(text: string): void {
    this.errorText = this.firstUpdatesError = text;
    const delay = Math.min(1000 * 2 ** this.updatesRetries++, 30_000);
    setTimeout(() => {
      if (!this.updates) void this.checkForUpdates();
    }, delay);
  }

  async loadInstalls(): Promise<void> {
    try {
      this.installs = (await this.api.Installs()) ?? [];
    } catch {
      return;
    }
    this.keepChoice();
  }

  async runFileCheck(): Promise<void> {
    this.lastProgress = null;
    await this.runBusy("check", async () => {
      this.fileCheck = await this.api.CheckFiles();
    });
  }

  // The update check at start: a Windows Patch release on offer is installed
  // without asking, when nothing stands in the way.
  async checkForUpdates(): Promise<void> {
    await this.loadUpdates();
    const u = this.updates;
    if (this.setUpDone && u && u.gameUpdate && u.gameData && !u.gameRunning && this.busy === "") {
      await this.runWork("game", () => this.api.InstallGame());
    }
  }

  onProgress(frac: number, stage: string): void {
    this.lastProgress = { frac, stage };
  }

  signIn(): Promise<void> {
    return this.runBusy("signin", async () => {
      await this.api.SignIn();
      await this.loadState();
    });
  }

  cancelSignIn(): void {
    this.api.CancelSignIn().catch(() => {});
  }

  async signOut(): Promise<void> {
    try {
      await this.api.SignOut();
    } catch {
      // not reported; the reload shows where things stand
    }
    await this.loadState();
  }

  openSite(path: string): void {
    this.api.OpenSite(path).catch(() => {});
  }

  async play(): Promise<void> {
    const account = (this.state?.gameAccounts ?? []).find((a) => a.id === this.selectedAccountId);
    const eventId = this.selectedEvent?.id ?? 0;
    await this.runBusy("play", () => this.api.Play(this.selectedAccountId, eventId, account?.username ?? ""));
    await this.keepingError(() => this.loadState());
  }

  playOffline(): Promise<void> {
    return this.runBusy("play", () => this.api.PlayOffline());
  }

  cancelWork(): void {
    this.cancelPressed = true;
    this.api.CancelWork().catch(() => {});
  }

  checkFiles(): Promise<void> {
    return this.runFileCheck();
  }

  updateLauncher(): Promise<void> {
    return flows.updateLauncher(this.ops);
  }

  // Runs a reload without losing the error of the operation before it; an
  // error of the reload itself replaces it.
  private async keepingError(reload: () => Promise<void>): Promise<void> {
    const kept = this.errorText;
    await reload();
    if (!this.errorText) this.errorText = kept;
  }
}

function message(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}
